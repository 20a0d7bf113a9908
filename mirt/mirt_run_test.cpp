// mirt end to end: requests posted into a *.MSG folder with msgtool, build/bin/mirt run in a
// temporary system, the folder read back with msgtool and PELK.CFG compared byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dos/ended_process_id.h"
#include "dos/file.h"
#include "dos/run_lock.h"
#include "dos/temporary_files.h"
#include "version/version.h"
#include "fidoutil/date_text.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = PELK_BIN_DIR;

// Each area line sets up one case: FOO has a number and one link, GONE has no number and so
// disappears with its only link, and W* is the wildcard that +wild has to match. The comment in
// the middle and the missing slash after /srv/in show the rewriting.
const std::string kConfig =
    "; mirt end to end\r\n"
    "/srv/in\r\n"
    "!ADDRESS 2:200/5\r\n"
    "!NETMAIL netmail/\r\n"
    "!UPLINK 2:100/1 UPPW MIRT\r\n"
    "!LINK 2:200/10 SECRET /out/10/ ZIP Ann Link\r\n"
    "; links above, areas below\r\n"
    "!LINK 2:200/20 BOBPW /out/20/ ARJ Bob Link\r\n"
    "FOO 12 @2:200/20\r\n"
    "GONE @2:200/20\r\n"
    "W* 7\r\n";

// The comment stays before the line it preceded.
const std::string kConfigAfter =
    "; mirt end to end\r\n"
    "/srv/in/\r\n"
    "!ADDRESS 2:200/5\r\n"
    "!NETMAIL netmail/\r\n"
    "!UPLINK 2:100/1 UPPW MIRT\r\n"
    "!LINK 2:200/10 SECRET /out/10/ ZIP Ann Link\r\n"
    "; links above, areas below\r\n"
    "!LINK 2:200/20 BOBPW /out/20/ RAR Bob Link\r\n"
    "NEWAREA @2:200/10 \r\n"
    "FOO 12 @2:200/20 @2:200/10 \r\n"
    "wild 7 @2:200/20 \r\n"
    "W* 7 \r\n";

// The text has LF line ends here, since it reaches msgtool through standard input.
struct Posting {
  std::string to, from, subject, orig, text;
};

// Requests 1 and 2 are accepted, 3 and 4 refused, 5 and 6 are no requests.
const std::vector<Posting> kPostings = {
    {"mirt", "Ann at home", "SECRET", "2:200/10", "%H\n+FOO\n+NEWAREA\n--- tear line\n+BAR\n"},
    {"MIRT", "Bob", "BOBPW", "2:200/20", "-GONE\n+wild\n%A RAR\n"},
    {"mirt", "Eve", "x", "2:200/30", "+FOO\n"},
    {"pelk", "Ann", "secret", "2:200/10", "+FOO\n"},
    {"Mirt", "Ann", "SECRET", "2:200/10", "+FOO\n"},
    {"Sysop", "Ann", "hi", "2:200/10", "hello\n"},
};

// Nothing inside the text is escaped, so it must not contain a single quote itself.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The Done line of a run that read no request.
constexpr const char* kNothingDone =
    "Done: 0 requests read, 0 connected, 0 disconnected, 0 replies written, 0 uplink requests, S s";

// MIRT.LOG's lines without their date and time, the seconds of a Done line written "S".
std::vector<std::string> LogTexts(const fs::path& dir) {
  static const std::regex kSeconds(R"((^Done: .*, )[0-9]+\.[0-9] s$)");
  std::vector<std::string> texts;
  std::ifstream file(dir / "MIRT.LOG", std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 16) line = std::regex_replace(line.substr(16), kSeconds, "$1S s");
    texts.push_back(line);
  }
  return texts;
}

// Runs a shell command in `dir`; answers its standard output and sets its exit status.
std::string Shell(const fs::path& dir, const std::string& command, int& status,
                  const std::string& input = "") {
  std::string line = "cd " + Quoted(dir.string()) + " && " + command;
  std::string output;
  // A popen pipe runs one way only. With input it is opened for writing, so the answer stays empty
  // and the command's own output goes wherever the test's does unless the caller redirects it.
  FILE* pipe = popen(line.c_str(), input.empty() ? "r" : "w");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  if (input.empty()) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  } else {
    fwrite(input.data(), 1, input.size(), pipe);
  }
  // pclose waits for the command to end, so the files it wrote can be read as soon as Shell
  // returns.
  int raw = pclose(pipe);
  // An end by signal has no exit status and becomes -1, which no test takes for an expected
  // result.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  dos::File file;
  ASSERT_EQ(file.Create(path.string()).Code(), 0);
  ASSERT_EQ(file.Write(bytes.data(), bytes.size()).Code(), 0);
  ASSERT_EQ(file.Close().Code(), 0);
}

std::string ReadBytes(const fs::path& path) {
  dos::File file;
  if (!file.Open(path.string(), dos::Access::kRead).Ok()) return "<missing>";
  int64_t size = 0;
  (void)file.Size(size);
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  (void)file.Read(bytes.data(), bytes.size(), got);
  bytes.resize(got);
  return bytes;
}

// One JSON object per line, as msgtool lists them.
std::vector<std::string> ListNetmail(const fs::path& root) {
  int status = 0;
  std::string out = Shell(root, Quoted(kBin + "/msgtool") + " list Fnetmail/ --json", status);
  EXPECT_EQ(status, 0);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    // A last line without a line feed still counts: end becomes the size, start goes one past it
    // and the loop stops.
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Message(int number, const std::string& from, const std::string& to,
                    const std::string& subject, const std::string& date, const std::string& time,
                    const std::string& orig, const std::string& dest, const std::string& attributes,
                    const std::string& text) {
  return "{\"number\":" + std::to_string(number) + ",\"from\":\"" + from + "\",\"to\":\"" + to +
         "\",\"subject\":\"" + subject + "\",\"date\":\"" + date + "\",\"time\":\"" + time +
         "\",\"datetime\":\"" + fido::IsoDateTime(fido::MessageTextsToDateTime(date, time)) +
         "\",\"orig\":\"" + orig + "\",\"dest\":\"" + dest + "\",\"attributes\":[" + attributes +
         "],\"replyto\":0,\"firstreply\":0,\"nextreply\":0,\"text\":\"\\u0001INTL " + dest + " " +
         orig + "\\n" + text + "\"}";
}

// Numbers start at 1 and the vector at 0, so message 3 is kPostings[2].
std::string Posted(int number) {
  const Posting& p = kPostings[number - 1];
  std::string text = p.text;
  // Each LF becomes the two characters of its JSON escape, and the step of 2 moves past them. In
  // "+FOO\n" the LF is at 4, and the next search starts at 6, the new end.
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.replace(at, 1, "\\n");
  return Message(number, p.from, p.to, p.subject, "03-04-03", "20:00", p.orig, "2:200/5",
                 "\"exportpending\"", text);
}

// A message mirt itself stored: from 2:200/5, dated by the clock that kMirt fixes, 2003-03-05
// 09:07, which prints as 03-05-03 and 09:07. Only the uplink request passes killSent.
std::string Written(int number, const std::string& from, const std::string& to,
                    const std::string& subject, const std::string& dest, const std::string& text,
                    bool killSent = false) {
  return Message(number, from, to, subject, "03-05-03", "09:07", "2:200/5", dest,
                 killSent ? "\"local\",\"private\",\"killsent\",\"exportpending\""
                          : "\"local\",\"private\",\"exportpending\"",
                 text);
}

std::string NotLinkReply(int number) {
  return Written(
      number, "Pelk 2.0", "Eve", "Your request.", "2:200/30",
      "Your request could not be processed because your system is\\nnot in my "
      "configuration.\\n\\nBefore you receive file areas from this node, you must have\\n"
      "the SysOp add you to our configuration manually.  Netmail\\nto get things set up.\\n");
}

std::string WrongPasswordReply(int number) {
  return Written(number, "Pelk 2.0", "Ann", "Your request.", "2:200/10",
                 "Your request could not be processed because you used the\\nwrong password.\\n");
}

// Starts with a variable assignment, so a test can put another assignment or `env -u NAME` in
// front of it. It must stay below kBin, because globals of one file are initialised in the order
// they are written.
const std::string kMirt = "FIDO_CLOCK='2003-03-05 09:07:00' " + Quoted(kBin + "/mirt");

// The serials of the MSGID lines mirt gives the messages it stores.
const std::regex kMsgidLine(R"(\\u0001MSGID: 2:200/5 ([0-9a-f]{8})\\n)");

// The folder as ListNetmail gives it, each message without its MSGID line, which carries a serial
// of the run's own; each serial must be unique.
std::vector<std::string> ListWithoutMsgids(const fs::path& root) {
  std::vector<std::string> messages;
  std::set<std::string> serials;
  for (const std::string& m : ListNetmail(root)) {
    for (auto it = std::sregex_iterator(m.begin(), m.end(), kMsgidLine);
         it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(serials.insert((*it)[1]).second) << "a MSGID given twice: " << m;
    }
    messages.push_back(std::regex_replace(m, kMsgidLine, ""));
  }
  return messages;
}

// The requests set aside in the netmail folder, sorted.
std::vector<std::string> SetAside(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root / "netmail")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".sec")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a system of its own: configuration, help file and six posted messages in root_.
// mirt and msgtool run with root_, or a copy of it, as the current directory, because the paths in
// kConfig and the commands are relative.
class MirtRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBin + "/mirt")) << "build mirt first";
    ASSERT_TRUE(fs::exists(kBin + "/msgtool")) << "build msgtool first";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and the process number keep tests that run at the same time out of each
    // other's folders.
    base_ = fs::temp_directory_path() /
            ("mirt_run_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    root_ = base_ / "system";
    fs::create_directories(root_ / "netmail");
    WriteBytes(root_ / "PELK.CFG", kConfig);
    WriteBytes(root_ / "MIRT.HLP", "Help line 1\r\nHelp line 2\r\n");
    // The order of posting fixes the message numbers 1 to 6, on which Posted and the expected
    // lists depend.
    for (const Posting& p : kPostings) {
      int status = 0;
      Shell(root_,
            Quoted(kBin + "/msgtool") +
                " post Fnetmail/ --kind net --dest 2:200/5 --date 03-04-03" +
                " --time 20:00 --to " + Quoted(p.to) + " --from " + Quoted(p.from) + " --subject " +
                Quoted(p.subject) + " --orig " + p.orig + " >/dev/null",
            status, p.text);
      ASSERT_EQ(status, 0);
    }
  }
  // Copies lie under base_ too, so this one call removes them along with root_.
  void TearDown() override { fs::remove_all(base_); }

  // A fresh copy of the system as SetUp made it.
  fs::path Copy(const std::string& name) {
    // Deleting an older copy first lets the fault test use the same name in every round and still
    // start from an untouched system.
    fs::path copy = base_ / name;
    fs::remove_all(copy);
    fs::copy(root_, copy, fs::copy_options::recursive);
    return copy;
  }

  // Holds root_ and the copies side by side, so that copying root_ never copies an earlier copy.
  fs::path base_;
  fs::path root_;
};

// What the folder holds after the requests of kPostings are run: the messages that are no requests
// and the answers, each once.
std::vector<std::string> AnsweredFolder() {
  return {
      Posted(5),
      Posted(6),
      // The uplink request, written with the configuration.
      Written(7, "Pelk 2.0", "MIRT", "UPPW", "2:100/1", "+NEWAREA\\n-GONE\\n", true),
      // Then the answers in the order of the requests, the help message before its reply.
      Written(8, "MIRT", "Ann Link", "Help request", "2:200/10", "Help line 1\\nHelp line 2\\n"),
      Written(9, "Pelk 2.0", "Ann at home", "Your request has been processed", "2:200/10",
              "Area FOO: Added.\\nArea NEWAREA: Added.\\n"),
      Written(10, "Pelk 2.0", "Bob", "Your request has been processed", "2:200/20",
              "Area GONE: Dropped.\\nArea wild: Added.\\nALLTIC compression changed to RAR\\n"),
      NotLinkReply(11),
      WrongPasswordReply(12),
  };
}

TEST_F(MirtRunTest, AnswersEveryRequestOnceAndRewritesTheConfiguration) {
  const std::string refusedBytes[] = {ReadBytes(root_ / "netmail/3.msg"),
                                      ReadBytes(root_ / "netmail/4.msg")};
  int status = 0;
  const std::string out = Shell(root_, kMirt, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(root_ / "PELK.CFG"), kConfigAfter);
  EXPECT_EQ(ListWithoutMsgids(root_), AnsweredFolder());
  // The refused requests are answered and set aside, whole, where the sysop reads them; the
  // folder is named whole, taken from the folder that holds PELK.CFG.
  const std::string netmail = fs::canonical(root_).string() + "/netmail/";
  EXPECT_EQ(out,
            "mirt: request 3 from 2:200/30 refused (the sender is no configured link), answered "
            "and set aside as " + netmail + "3.sec\n"
            "mirt: request 4 from 2:200/10 refused (the subject is not the link's password), "
            "answered and set aside as " + netmail + "4.sec\n");
  EXPECT_EQ(SetAside(root_), (std::vector<std::string>{"3.sec", "4.sec"}));
  EXPECT_EQ(ReadBytes(root_ / "netmail/3.sec"), refusedBytes[0]);
  EXPECT_EQ(ReadBytes(root_ / "netmail/4.sec"), refusedBytes[1]);
  EXPECT_FALSE(fs::exists(root_ / "MIRT.JNL"));
  EXPECT_EQ(LogTexts(root_),
            (std::vector<std::string>{
                // clang-format off
                "Mirt fired up.",
                "Request 1 from 2:200/10 (Ann at home)",
                "   Help sent",
                "   Area FOO: Added.",
                "   Area NEWAREA: Added.",
                "Request 2 from 2:200/20 (Bob)",
                "   Area GONE: Dropped.",
                "   Area wild: Added.",
                "   ALLTIC compression changed to RAR",
                "Rewrote PELK.CFG",
                // clang-format on
                "!! request 3 from 2:200/30 refused (the sender is no configured link), answered "
                "and set aside as " + netmail + "3.sec",
                "!! request 4 from 2:200/10 refused (the subject is not the link's password), "
                "answered and set aside as " + netmail + "4.sec",
                "Uplink request to 2:100/1: +NEWAREA -GONE",
                "Done: 4 requests read, 3 connected, 1 disconnected, 5 replies written, 1 uplink "
                "request, S s",
                ""}));

  // Later runs find nothing to answer. The uplink request to MIRT still waiting in the folder is
  // this system's own and no request to it.
  for (int run = 0; run < 4; ++run) {
    EXPECT_EQ(Shell(root_, kMirt, status), "");
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(ReadBytes(root_ / "PELK.CFG"), kConfigAfter);
  EXPECT_EQ(ListWithoutMsgids(root_), AnsweredFolder());
  EXPECT_EQ(SetAside(root_), (std::vector<std::string>{"3.sec", "4.sec"}));
}

// A link's request as other mail software writes intra-zone netmail: the header's nets and nodes,
// no INTL line. It is read in the zone of !ADDRESS, so it comes from the link and is answered.
TEST_F(MirtRunTest, ARequestWithoutIntlIsTheLinksOwnZone) {
  for (const auto& entry : fs::directory_iterator(root_ / "netmail")) fs::remove(entry.path());
  std::string header(190, '\0');
  header.replace(0, 11, "Ann at home");
  header.replace(36, 4, "mirt");
  header.replace(72, 6, "SECRET");
  header.replace(144, 19, "04 Mar 03  20:00:00");
  const auto put16 = [&header](size_t at, uint16_t value) {
    header[at] = static_cast<char>(value & 0xFF);
    header[at + 1] = static_cast<char>(value >> 8);
  };
  put16(166, 5);    // destination node
  put16(168, 10);   // origin node
  put16(172, 200);  // origin net
  put16(174, 200);  // destination net
  WriteBytes(root_ / "netmail/1.msg", header + std::string("+FOO\r\0", 6));

  int status = 0;
  EXPECT_EQ(Shell(root_, kMirt, status), "");
  EXPECT_EQ(status, 0);
  EXPECT_NE(ReadBytes(root_ / "PELK.CFG").find("FOO 12 @2:200/20 @2:200/10 \r\n"),
            std::string::npos)
      << ReadBytes(root_ / "PELK.CFG");
  EXPECT_FALSE(fs::exists(root_ / "netmail/1.msg"));
  EXPECT_EQ(SetAside(root_), std::vector<std::string>{});
  EXPECT_EQ(ListWithoutMsgids(root_),
            std::vector<std::string>{Written(2, "Pelk 2.0", "Ann at home",
                                             "Your request has been processed", "2:200/10",
                                             "Area FOO: Added.\\n")});
}

TEST_F(MirtRunTest, ARefusedRequestSetAsideKeepsAnEarlierOneOfTheSameNumber) {
  WriteBytes(root_ / "netmail/3.sec", "an earlier refused request");
  int status = 0;
  Shell(root_, kMirt + " >/dev/null", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(SetAside(root_), (std::vector<std::string>{"3.sec", "3_1.sec", "4.sec"}));
  EXPECT_EQ(ReadBytes(root_ / "netmail/3.sec"), "an earlier refused request");
}

// One argument at most, the configuration; a command line mirt does not take is a usage error
// that touches nothing.
TEST_F(MirtRunTest, TakesTheConfigurationAsItsOnlyArgument) {
  int status = 0;
  EXPECT_NE(Shell(root_, kMirt + " --help", status).find("Usage: mirt [CONFIG]"),
            std::string::npos);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Shell(root_, kMirt + " --version", status), version::VersionLine("mirt") + "\n");
  EXPECT_EQ(status, 0);
  for (const char* args : {" PELK.CFG extra", " --bogus", " -x PELK.CFG", " --help extra"}) {
    const std::string err = Shell(root_, kMirt + args + " 2>&1", status);
    EXPECT_EQ(status, 2) << args;
    EXPECT_EQ(err.rfind("Usage: mirt [CONFIG]\n", 0), 0u) << args << ": " << err;
  }
  EXPECT_EQ(ReadBytes(root_ / "PELK.CFG"), kConfig);
  EXPECT_EQ(ListNetmail(root_).size(), kPostings.size());
}

TEST_F(MirtRunTest, AMissingConfigurationIsError2AndTouchesNothing) {
  fs::remove(root_ / "PELK.CFG");
  int status = 0;
  std::string err = Shell(root_, kMirt + " 2>&1", status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err,
            "mirt: open PELK.CFG: error 2 (file not found); name the configuration file as "
            "mirt's argument, or run mirt in the folder that holds PELK.CFG\n");
  EXPECT_EQ(ListNetmail(root_).size(), kPostings.size());
}

TEST_F(MirtRunTest, AReadOnlyConfigurationIsError5AndSaysToMakeItWritable) {
  // Takes the write permission from owner, group and others alike, leaving the file readable.
  fs::permissions(root_ / "PELK.CFG", fs::perms::owner_write | fs::perms::group_write |
                                          fs::perms::others_write, fs::perm_options::remove);
  int status = 0;
  std::string err = Shell(root_, kMirt + " 2>&1", status);
  EXPECT_EQ(status, 5);
  // Only the tail is compared; the start, which names the failed operation, is printed if the
  // check fails.
  EXPECT_NE(err.find("error 5 (access denied); mirt rewrites it after every run: make writable "
                     "PELK.CFG\n"),
            std::string::npos)
      << err;
  // The refusal to write must come before any answer is stored, or links would be told of changes
  // that never reached the file.
  EXPECT_EQ(ListNetmail(root_).size(), kPostings.size());
}

// A run stopped after replacing PELK.CFG, before settling its requests, is finished by the next
// one; a message that took a request's number since is not that request and stays.
TEST_F(MirtRunTest, AStoppedRunIsFinishedAndAMessageUnderARequestsNumberIsNotTaken) {
  fs::path run;
  int status = 0;
  for (int n = 1; n < 100; ++n) {
    run = Copy("stopped");
    Shell(run, "DOS_FAULT=crash=" + std::to_string(n) + " " + kMirt + " >/dev/null 2>&1", status);
    if (ReadBytes(run / "PELK.CFG") == kConfigAfter && ListWithoutMsgids(run).size() == 12) break;
  }
  ASSERT_TRUE(fs::exists(run / "MIRT.JNL"));
  ASSERT_TRUE(fs::exists(run / "netmail/1.msg"));
  fs::copy_file(run / "netmail/6.msg", run / "netmail/1.msg", fs::copy_options::overwrite_existing);

  Shell(run, kMirt + " >/dev/null 2>&1", status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(run / "MIRT.JNL"));
  EXPECT_EQ(ReadBytes(run / "netmail/1.msg"), ReadBytes(run / "netmail/6.msg"));
  EXPECT_FALSE(fs::exists(run / "netmail/2.msg"));
  EXPECT_EQ(SetAside(run), (std::vector<std::string>{"3.sec", "4.sec"}));
  EXPECT_EQ(ListWithoutMsgids(run).size(), 9u);  // 1, 5, 6 and the six answers
}

TEST_F(MirtRunTest, ADamagedJournalStopsTheRunAndSaysWhatToDo) {
  WriteBytes(root_ / "MIRT.JNL", "mirt journal 1\r\nconfig 0 0\r\n");
  int status = 0;
  EXPECT_EQ(Shell(root_, kMirt + " 2>&1", status),
            "mirt: read a whole journal from MIRT.JNL: error 100 (read past end of file); mirt did "
            "not write it: check the answers in the netmail folder, then delete MIRT.JNL\n");
  EXPECT_EQ(status, 100);
}

// A run that finds another holding the run lock gives up after the wait with one line and an
// exit code of its own, having answered nothing and left PELK.CFG alone.
TEST_F(MirtRunTest, ARunThatAnotherKeepsOutChangesNothing) {
  const std::string lockPath = (fs::canonical(root_) / "PELK.LCK").string();
  dos::RunLock other;
  ASSERT_TRUE(other.Acquire(lockPath, std::chrono::milliseconds(0)).Ok());
  int status = 0;
  const std::string err = Shell(root_, "PELK_LOCK_WAIT=0 " + kMirt + " 2>&1", status);
  EXPECT_EQ(status, 75);
  EXPECT_EQ(err, "mirt: another run holds " + lockPath + "; try again when it has ended\n");
  // The log says why the run stopped, in the words of standard error.
  EXPECT_EQ(LogTexts(root_),
            (std::vector<std::string>{"Mirt fired up.", err.substr(0, err.size() - 1), kNothingDone,
                                      ""}));
  EXPECT_EQ(ReadBytes(root_ / "PELK.CFG"), kConfig);
  EXPECT_EQ(ListNetmail(root_).size(), kPostings.size());
}

// What a stopped run left under temporary names in the netmail folder and beside PELK.CFG is
// removed, with a line for each folder; other names stay.
TEST_F(MirtRunTest, TheTemporariesOfAStoppedRunAreRemovedAndNothingElse) {
  const std::string ended = "~PE" + std::to_string(dos::EndedProcessId());
  WriteBytes(root_ / "netmail" / (ended + "-AAAAAA.TMP"), "a cut reply");
  WriteBytes(root_ / (ended + "-BBBBBB.TMP"), "a cut PELK.CFG");
  WriteBytes(root_ / "netmail" / "~PE1-AAAAAA.TMP", "a running program's");
  WriteBytes(root_ / "PELK.CFG.new", "someone else's");
  int status = 0;
  const std::string err = Shell(root_, kMirt + " 2>&1", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err.substr(0, err.find("mirt: request")), "");
  const std::vector<std::string> log = LogTexts(root_);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
            (std::vector<std::string>{"Mirt fired up.",
                                      "Removed 1 temporary file a stopped run left in " +
                                           fs::canonical(root_).string() + "/netmail/",
                                      "Removed 1 temporary file a stopped run left in ."}));
  EXPECT_FALSE(fs::exists(root_ / "netmail" / (ended + "-AAAAAA.TMP")));
  EXPECT_FALSE(fs::exists(root_ / (ended + "-BBBBBB.TMP")));
  EXPECT_TRUE(fs::exists(root_ / "netmail" / "~PE1-AAAAAA.TMP"));
  EXPECT_EQ(ReadBytes(root_ / "PELK.CFG.new"), "someone else's");
  EXPECT_EQ(ReadBytes(root_ / "PELK.CFG"), kConfigAfter);
}

TEST_F(MirtRunTest, ANetmailFolderOnAnUnmappedDriveNamesTheVariable) {
  std::string config = kConfig;
  // 17 is the length of "!NETMAIL netmail/": 8 for the keyword, 1 for the space and 8 for the
  // folder.
  config.replace(config.find("!NETMAIL netmail/"), 17, "!NETMAIL Q:\\NETMAIL\\");
  WriteBytes(root_ / "PELK.CFG", config);
  int status = 0;
  // env -u removes a DOS_DRIVE_Q that the tester's environment may hold, which would otherwise map
  // the drive and change the message.
  std::string err = Shell(root_, "env -u DOS_DRIVE_Q " + kMirt + " 2>&1", status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err,
            "mirt: netmail folder Q:\\NETMAIL\\ cannot be opened; map drive Q: with "
            "DOS_DRIVE_Q\n");
}

// A run that changes nothing leaves PELK.CFG as it is, byte for byte and its time too: LF line
// ends and comments in their places included.
TEST_F(MirtRunTest, ANetmailFolderThatCannotBeOpenedIsReportedAndTheFileLeftAlone) {
  std::string config = std::regex_replace(kConfig, std::regex("\r\n"), "\n");
  config.replace(config.find("!NETMAIL netmail/"), 17, "!NETMAIL PELK.CFG/netmail/");
  WriteBytes(root_ / "PELK.CFG", config);
  const fs::file_time_type written =
      fs::last_write_time(root_ / "PELK.CFG") - std::chrono::hours(1);
  fs::last_write_time(root_ / "PELK.CFG", written);
  int status = 0;
  std::string err = Shell(root_, kMirt + " 2>&1", status);
  EXPECT_EQ(status, 1);
  const std::string netmail = fs::canonical(root_).string() + "/PELK.CFG/netmail/";
  EXPECT_EQ(err, "mirt: netmail folder " + netmail + " does not exist\n");
  EXPECT_EQ(LogTexts(root_),
            (std::vector<std::string>{"Mirt fired up.",
                                      "!! netmail folder " + netmail + " does not exist",
                                      kNothingDone, ""}));
  EXPECT_EQ(ReadBytes(root_ / "PELK.CFG"), config);
  EXPECT_EQ(fs::last_write_time(root_ / "PELK.CFG"), written);
}

// A request that changes nothing is answered, and PELK.CFG keeps its bytes and its time.
TEST_F(MirtRunTest, ARequestThatChangesNothingLeavesTheFileAlone) {
  for (const auto& entry : fs::directory_iterator(root_ / "netmail")) fs::remove(entry.path());
  int status = 0;
  Shell(root_,
        Quoted(kBin + "/msgtool") +
            " post Fnetmail/ --kind net --dest 2:200/5 --date 03-04-03 --time 20:00 --to mirt"
            " --from Bob --subject BOBPW --orig 2:200/20 >/dev/null",
        status, "+FOO\n");
  ASSERT_EQ(status, 0);
  const fs::file_time_type written =
      fs::last_write_time(root_ / "PELK.CFG") - std::chrono::hours(1);
  fs::last_write_time(root_ / "PELK.CFG", written);
  EXPECT_EQ(Shell(root_, kMirt + " 2>&1", status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(root_ / "PELK.CFG"), kConfig);
  EXPECT_EQ(fs::last_write_time(root_ / "PELK.CFG"), written);
  const std::vector<std::string> folder = ListNetmail(root_);
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_NE(folder[0].find("Area FOO: Already connected."), std::string::npos) << folder[0];
  EXPECT_EQ(LogTexts(root_),
            (std::vector<std::string>{"Mirt fired up.", "Request 1 from 2:200/20 (Bob)",
                                      "   Area FOO: Already connected.",
                                      "Done: 1 request read, 0 connected, 0 disconnected, 1 reply "
                                      "written, 0 uplink requests, S s",
                                      ""}));
  EXPECT_FALSE(fs::exists(root_ / "MIRT.JNL"));
}

// A message as it stands for "exactly once": its header and text without the number it got.
std::string WithoutNumber(const std::string& message) {
  return std::regex_replace(message, std::regex(R"(^\{"number":[0-9]+,)"), "{");
}

// The temporaries in the system's folders (any ".TMP" or a name of the temporaries' form).
std::vector<std::string> Temporaries(const fs::path& root) {
  std::vector<std::string> found;
  for (const fs::path& dir : {root, root / "netmail"}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      long pid = 0;
      if (dos::ParseTemporaryName(name, pid) || entry.path().extension() == ".TMP")
        found.push_back(name);
    }
  }
  return found;
}

std::multiset<std::string> Unnumbered(const std::vector<std::string>& messages) {
  std::multiset<std::string> set;
  for (const std::string& m : messages) set.insert(WithoutNumber(m));
  return set;
}

// After a failure or a crash at any changing step (also one that loses what was not made
// durable), the configuration is the old one or the new one, whole, nothing is answered before
// the new one is in place, and nothing is there twice. A later run without faults then leaves
// exactly what one run without faults leaves: every request answered once, each link connected
// once, the uplink asked once, the refused requests set aside once, no journal.
TEST_F(MirtRunTest, AFailureAtAnyStepLeavesEveryRequestAnsweredExactlyOnce) {
  int status = 0;
  fs::path counted = Copy("counted");
  std::string count = Shell(counted, "DOS_FAULT=count " + kMirt + " 2>&1 >/dev/null", status);
  ASSERT_EQ(status, 0);
  int steps = std::stoi(count.substr(count.find("dos: ") + 5));
  ASSERT_GT(steps, 10);

  std::vector<std::string> posted;
  for (int n = 1; n <= static_cast<int>(kPostings.size()); ++n) posted.push_back(Posted(n));
  const std::multiset<std::string> answered = Unnumbered(AnsweredFolder());
  for (const std::string fault : {"fail=%d:ENOSPC", "fail=%d:EIO", "crash=%d", "crash=%d:lose"}) {
    for (int n = 1; n <= steps; ++n) {
      char plan[64];
      std::snprintf(plan, sizeof plan, fault.c_str(), n);
      SCOPED_TRACE(plan);
      fs::path run = Copy("faulted");
      Shell(run, "DOS_FAULT=" + std::string(plan) + " " + kMirt + " >/dev/null 2>&1", status);
      std::string config = ReadBytes(run / "PELK.CFG");
      ASSERT_TRUE(config == kConfig || config == kConfigAfter) << config;
      const std::vector<std::string> faulted = ListWithoutMsgids(run);
      if (config == kConfig) {
        ASSERT_EQ(faulted, posted) << "answered without the configuration";
      }
      std::set<std::string> seen;
      for (const std::string& m : faulted) {
        ASSERT_TRUE(seen.insert(WithoutNumber(m)).second) << "stored twice: " << m;
      }

      Shell(run, kMirt + " >/dev/null 2>&1", status);
      ASSERT_EQ(status, 0);
      ASSERT_EQ(ReadBytes(run / "PELK.CFG"), kConfigAfter);
      ASSERT_EQ(Unnumbered(ListWithoutMsgids(run)), answered);
      ASSERT_EQ(SetAside(run), (std::vector<std::string>{"3.sec", "4.sec"}));
      ASSERT_FALSE(fs::exists(run / "MIRT.JNL"));
      ASSERT_EQ(Temporaries(run), std::vector<std::string>{});
    }
  }
  // For the reliability record: crash points survived (keeping and losing what was not made
  // durable) and failures injected (two kinds).
  RecordProperty("crash_points", 2 * steps);
  RecordProperty("faults_injected", 2 * steps);
}

}  // namespace
