// The mistakes the reader finds in PELK.CFG, and the folder its relative paths are taken from.
#include "config/config_problems.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <utility>
#include <vector>
#include <string>

#include "config/config_reader.h"
#include "config/config_writer.h"

namespace config {

// A problem shows as its line, marked when it stops the run.
void PrintTo(const ConfigProblem& problem, std::ostream* out) {
  *out << (problem.stopsRun ? "stop: " : "warning: ") << problem.text;
}

namespace {

// Feeds the reader bytes instead of a file, so no folder is put before the paths and the problems
// carry the reader's default name, PELK.CFG.
ConfigProblems ProblemsOf(const std::string& text) {
  dos::TextReader reader;
  reader.OpenBytes(text);
  ConfigProblems problems;
  ReadConfiguration(reader, &problems);
  return problems;
}

ConfigProblem Warning(const std::string& text) { return {false, "PELK.CFG " + text}; }
ConfigProblem Stop(const std::string& text) { return {true, "PELK.CFG" + text}; }

const std::string kHead = "/bbs/in/\r\n!ADDRESS 2:280/1\r\n";
// The ending shared by the refusals of a !LINK line; it has to match the text in CheckLinkLine to
// the letter.
const std::string kLinkFields =
    "; the fields are !LINK ADDRESS PASSWORD OUTBOUND COMPRESSION NAME";

// One file and the problems it must give. The name becomes part of the test's name, so it holds
// only letters and digits and is used once.
struct ProblemCase {
  const char* name;
  std::string text;
  ConfigProblems expected;
};

class ReaderProblems : public testing::TestWithParam<ProblemCase> {};

// The whole lists are compared, so the order, the stop mark and the exact wording count, and a
// problem too many fails as well.
TEST_P(ReaderProblems, AreNamedWithTheirLine) {
  EXPECT_EQ(ProblemsOf(GetParam().text), GetParam().expected);
}

// Both of these begin with a colon, as a line that is absent has no number to name.
const std::string kNoInbound =
    ": no inbound line; the first line that is not a comment names the inbound folder";
const std::string kNoAddress =
    ": no !ADDRESS line; add one with this system's address (!ADDRESS 2:280/1)";

// Problems of single lines come first, in file order; those of the inbound and a missing address
// follow, since they are checked after the last line. A line of blanks still counts as the inbound
// line, unlike an empty one, which is passed over as a comment. When !ADDRESS stands on the
// inbound line it is taken as the folder, so that case also reports the address as missing. In
// "2:28O/1" the last sign before the slash is the letter O. The outbound C:\OUT\3 passes without a
// closing separator, as a separator anywhere in it is enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderProblems,
    testing::Values(
        ProblemCase{"AFileWithoutMistakes",
                    "; c\r\n" + kHead +
                        "!NETMAIL net/\r\n!DIZ OFF\r\n!CRC ON\r\n!ORPHAN KILL\r\n"
                        "!LINK 2:280/2 pw out/2/ TIC Jan\r\n!LINK 2:280/3 pw C:\\OUT\\3 Z Jim\r\n"
                        "UTILS 12 @2:280/2\r\n",
                    {}},
        ProblemCase{"AnEmptyFile", "", {Stop(kNoInbound), Stop(kNoAddress)}},
        ProblemCase{"OnlyComments", "; one\r\n\r\n", {Stop(kNoInbound), Stop(kNoAddress)}},
        ProblemCase{"ABlankInbound",
                    "   \r\n!ADDRESS 2:280/1\r\n",
                    {Stop(" line 1: the inbound line is blank; the first line that is not a "
                          "comment names the inbound folder")}},
        ProblemCase{"TheRootAsInbound",
                    "; c\r\n/\r\n!ADDRESS 2:280/1\r\n",
                    {Stop(" line 2: the inbound / is a root folder; name the folder the mailer "
                          "leaves files and tickets in")}},
        ProblemCase{"ADrivesRootAsInbound",
                    "C:\\\r\n!ADDRESS 2:280/1\r\n",
                    {Stop(" line 1: the inbound C:\\ is a root folder; name the folder the "
                          "mailer leaves files and tickets in")}},
        ProblemCase{"AKeywordOnTheInboundLine",
                    "!ADDRESS 2:280/1\r\n!NETMAIL /net/\r\n",
                    {Stop(" line 1: the inbound line is the keyword line !ADDRESS 2:280/1; the "
                          "first line that is not a comment names the inbound folder"),
                     Stop(kNoAddress)}},
        ProblemCase{"AMisspeltAddress",
                    "/bbs/in/\r\n!ADRESS 2:280/1\r\n",
                    {Warning("line 2: unknown keyword !ADRESS (ignored)"), Stop(kNoAddress)}},
        ProblemCase{"UnreadableAddresses",
                    kHead + "!ADDRESS 2:28O/1\r\n!ADDRESS 280/1\r\n",
                    {Stop(" line 3: !ADDRESS 2:28O/1 is no address; write it as ZONE:NET/NODE "
                          "(2:280/1)"),
                     Stop(" line 4: !ADDRESS 280/1 is no address; write it as ZONE:NET/NODE "
                          "(2:280/1)")}},
        ProblemCase{"UnknownKeywordsWithAndWithoutValue",
                    kHead + "!NETMIAL /net/\r\n!NEWTHING\r\n!CRC\tOFF x\r\n",
                    {Warning("line 3: unknown keyword !NETMIAL (ignored)"),
                     Warning("line 4: unknown keyword !NEWTHING (ignored)"),
                     Warning("line 5: unknown keyword !CRC\tOFF (a tab is no blank; ignored)")}},
        ProblemCase{"SwitchesAndKillsOfAnotherValue",
                    kHead + "!DIZ OF\r\n!SECURE off\r\n!ORPHAN kill\r\n!UNKNOWN yes\r\n!LDESC\r\n",
                    {Warning("line 3: !DIZ OF is neither ON nor OFF (taken as ON)"),
                     Warning("line 4: !SECURE off is neither ON nor OFF (taken as ON)"),
                     Warning("line 5: !ORPHAN kill is not KILL (ignored)"),
                     Warning("line 6: !UNKNOWN yes is not KILL (ignored)"),
                     Warning("line 7: !LDESC has no value (ignored)")}},
        // The fields go by position: a left-out password moves every later field one place on.
        ProblemCase{"LinkLinesWithFieldsOutOfPlace",
                    kHead +
                        "!LINK 2:280/3 /path/280.3/ TIC Jan Link\r\n"
                        "!LINK 2:280/4 C:\\OUT\\4\\ Z Jo\r\n"
                        "!LINK 2:280/5 pw TIC Jim\r\n"
                        "!LINK 2:280/6 pw\r\n",
                    {Stop(" line 3: !LINK 2:280/3 /path/280.3/ TIC Jan Link: the password "
                          "/path/280.3/ looks like a folder" + kLinkFields),
                     Stop(" line 4: !LINK 2:280/4 C:\\OUT\\4\\ Z Jo: the password C:\\OUT\\4\\ "
                          "looks like a folder" + kLinkFields),
                     Stop(" line 5: !LINK 2:280/5 pw TIC Jim: the outbound TIC is no folder "
                          "(write a folder with its separator, TIC/)" + kLinkFields),
                     Stop(" line 6: !LINK 2:280/6 pw: no outbound folder" + kLinkFields)}}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

// Reads the sample from the source tree, whose path the build passes in as PELK_SOURCE_DIR. A
// keyword added to the sample but not to the reader shows up here as a warning.
TEST(ReaderProblems, TheInstalledSampleHasNone) {
  ConfigProblems problems;
  LoadConfiguration(std::string(PELK_SOURCE_DIR) + "/docs/PELK.CFG.sample", problems);
  EXPECT_EQ(problems, ConfigProblems{});
}

// A warning alone must come back without a throw; the two lists after it must both throw, with the
// singular and the plural summary.
TEST(ReportProblems, PrintsEachThenStopsWhenOneStops) {
  std::vector<std::string> printed;
  const auto print = [&](const std::string& line) { printed.push_back(line); };
  ReportProblems({{false, "a warning"}}, "PELK.CFG", print);
  EXPECT_EQ(printed, std::vector<std::string>{"a warning"});
  printed.clear();
  // The first list has one stop among two problems, so its summary must not count the warning.
  for (const auto& [problems, stopLine] :
       {std::pair{ConfigProblems{{true, "one"}, {false, "two"}},
                  "/srv/PELK.CFG: the mistake above stops the run; nothing was moved or deleted"},
        std::pair{ConfigProblems{{true, "one"}, {true, "two"}},
                  "/srv/PELK.CFG: 2 mistakes above stop the run; nothing was moved or deleted"}}) {
    try {
      ReportProblems(problems, "/srv/PELK.CFG", print);
      // Reached only when ReportProblems returns; the failure is recorded and the loop goes on to
      // the next list.
      ADD_FAILURE() << "no stop";
    } catch (const ConfigRefused& refused) {
      // what() is a char pointer, so one side is made a std::string to compare the text and not
      // the addresses.
      EXPECT_EQ(refused.what(), std::string(stopLine));
    }
    // Checked after the catch: the problem behind the first stop must have been printed too,
    // before the exception left.
    EXPECT_EQ(printed, (std::vector<std::string>{"one", "two"}));
    printed.clear();
  }
}

// Gives each test a new folder under the system's temporary one and removes it with its contents
// afterwards, so tests running side by side do not meet in one PELK.CFG.
class ConfigFolderTest : public testing::Test {
 protected:
  ConfigFolderTest() {
    // mkdtemp writes the name it chose over the six X's, so it needs a buffer of its own that can
    // be changed.
    std::string pattern = (std::filesystem::temp_directory_path() / "pelk-cfg-XXXXXX").string();
    // The closing slash lets the tests append file names and expected paths directly.
    folder_ = std::string(mkdtemp(pattern.data())) + "/";
  }
  ~ConfigFolderTest() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

// Relative paths are taken from the folder that holds the file, whatever the current folder;
// paths from the root or a drive stay; the rewrite gives every path as it was written.
TEST_F(ConfigFolderTest, RelativePathsAreTakenFromTheFilesFolder) {
  // One path of each kind: relative without and with a separator, upwards through "..", from the
  // root, from a drive's root, and D:out5\, which has a drive but no root and still counts as
  // anchored.
  const std::string text =
      "in\r\n!ADDRESS 2:280/1\r\n!NETMAIL ../net/\r\n"
      "!LINK 2:280/2 pw out/2/ TIC Jan\r\n!LINK 2:280/3 pw /abs/3/ TIC Jim\r\n"
      "!LINK 2:280/4 pw C:\\OUT\\4\\ Z Jo\r\n!LINK 2:280/5 pw D:out5\\ Z Al\r\n";
  // The stream is a temporary, closed at the end of the statement, so the bytes are on file before
  // the load. Binary mode keeps the \r\n as written.
  std::ofstream(folder_ + "PELK.CFG", std::ios::binary) << text;
  ConfigProblems problems;
  const Configuration config = LoadConfiguration(folder_ + "PELK.CFG", problems);
  EXPECT_EQ(problems, ConfigProblems{});
  // "in" first gets its separator, a backslash as it holds none to go by, and only then the folder
  // before it. The other order would find the folder's slash and add that instead.
  EXPECT_EQ(config.main.inboundDir, folder_ + "in\\");
  EXPECT_EQ(config.main.netmailDir, folder_ + "../net/");
  ASSERT_EQ(config.links.size(), 4u);
  // OutboundFolder gives the path for use, with the folder of the file before it; the text the
  // line had is held apart for the rewrite.
  EXPECT_EQ(OutboundFolder(config.links[0]), folder_ + "out/2/");
  EXPECT_EQ(OutboundFolder(config.links[1]), "/abs/3/");
  EXPECT_EQ(OutboundFolder(config.links[2]), "C:\\OUT\\4\\");
  EXPECT_EQ(OutboundFolder(config.links[3]), "D:out5\\");

  // Writes over the file just read, from the paths as written; had the resolved ones been used,
  // the temporary folder would appear in the lines.
  RewriteConfiguration(config, folder_ + "PELK.CFG");
  std::ifstream in(folder_ + "PELK.CFG", std::ios::binary);
  // The parentheses round the first iterator keep this from being read as the declaration of a
  // function.
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  // The inbound is the one line that differs from the input: "in" comes back as "in\", since the
  // separator is added before the written form is kept.
  EXPECT_EQ(written,
            "in\\\r\n!ADDRESS 2:280/1\r\n!NETMAIL ../net/\r\n"
            "!LINK 2:280/2 pw out/2/ TIC Jan\r\n!LINK 2:280/3 pw /abs/3/ TIC Jim\r\n"
            "!LINK 2:280/4 pw C:\\OUT\\4\\ Z Jo\r\n!LINK 2:280/5 pw D:out5\\ Z Al\r\n");
}

// A file named without a folder is in the current one, and its paths are taken from there.
TEST_F(ConfigFolderTest, AFileInTheCurrentFolderTakesItsPathsFromThere) {
  std::ofstream(folder_ + "PELK.CFG", std::ios::binary) << "in/\r\n!ADDRESS 2:280/1\r\n";
  // The current folder belongs to the whole process, so it is put back straight after the load,
  // before the check and before the fixture removes the folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  ConfigProblems problems;
  const Configuration config = LoadConfiguration("PELK.CFG", problems);
  std::filesystem::current_path(before);
  // The temporary path may lead through symbolic links; canonical resolves them, to match the name
  // the system gives for the current folder.
  EXPECT_EQ(config.main.inboundDir, std::filesystem::canonical(folder_).string() + "/in/");
}

}  // namespace
}  // namespace config
