/*
 * Feeds configuration text through the reader and checks what the writer makes of it, once as the
 * fixed normal form and once laid out like the old file. The in-memory cases go from bytes to a
 * Configuration, sometimes change it, and compare the exact text that comes out, trailing blanks
 * included. The cases on disk run the whole rewrite in a folder of their own and also count what
 * is left in it, because a temporary file is written beside the target. Since the input passes the
 * real reader, a change to how it completes addresses or reads numbers shows up here too.
 */
#include "config/config_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/textfile.h"

namespace config {
namespace {

Configuration Read(const std::string& bytes) {
  dos::TextReader reader;
  reader.OpenBytes(bytes);
  return ReadConfiguration(reader);
}

// Uses ConfigLines, not ConfigText, so comments gather at the top and the input's own line ends
// have no influence: ConfigLines gives bare lines and the CR LF is added here.
std::string RewrittenBytes(const std::string& bytes) {
  std::string out;
  for (const std::string& line : ConfigLines(Read(bytes))) out += line + "\r\n";
  return out;
}

// An area line of `count` links given by their node numbers alone, after the header of a system
// in 2:200: in full, as 2:200/N, the line would be longer than the reader keeps.
std::string ShortLinks(int count) {
  // With 30 links the area line is written as 115 characters this way, against 295 with each
  // address in full. The text has no blank or line end after the last link, so the expected text
  // can add the " " that AreaLine puts after each link.
  std::string text = "IN\\\r\n!ADDRESS 2:200/5\r\nFOO";
  for (int node = 1; node <= count; ++node) text += " @" + std::to_string(node);
  return text;
}

struct RewriteCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(RewriteConfiguration, NormalForm) {
  const std::string longTicket = "!TICKET 5 " + std::string(90, 'T');
  // Some results follow from the reader and writer together. "E $10" is read as hexadecimal and
  // written as 16; "F -1" comes back as KILL because -1 is the kill value; "H 0" keeps its 0 only
  // because it has no links. The link 5/6 stands before !ADDRESS and so gets zone 0; written after
  // !ADDRESS without its zone, it would be read as 2:5/6.
  const std::vector<RewriteCase> cases = {
      {"comments move to the top, links are written from the list, area lines end in a blank",
       "; top\r\n"
       "\r\n"
       ";second\r\n"
       "/srv/bbs/in\r\n"
       "!ADDRESS 2:200/5\r\n"
       "!NETMAIL /srv/bbs/netmail\r\n"
       "; between\r\n"
       "!LINK 2:200/10 pw /out/10/ ZIP Ann  Link\r\n"
       "!CRC ON\r\n"
       "!LINK 3:5/6.7 pw2 /out/x/ TICKETS\r\n"
       "FOO 12 @2:200/1 @2:200/2\r\n"
       "; last\r\n"
       "BAR @2:200/1\r\n",
       "; top\r\n"
       "\r\n"
       ";second\r\n"
       "; between\r\n"
       "; last\r\n"
       "/srv/bbs/in/\r\n"
       "!ADDRESS 2:200/5\r\n"
       "!NETMAIL /srv/bbs/netmail\r\n"
       "!CRC ON\r\n"
       "!LINK 2:200/10 pw /out/10/ ZIP Ann  Link\r\n"
       "!LINK 3:5/6.7 pw2 /out/x/ TIC \r\n"
       "FOO 12 @2:200/1 @2:200/2 \r\n"
       "BAR @2:200/1 \r\n"},
      {"KILL in either spelling, addresses completed from the own address",
       "C:\\IN\\\r\n!ADDRESS 2:200/5\r\nFOO kill @3\r\nBAR 4 KILL @300/7.1 @1:2/3\r\n",
       "C:\\IN\\\r\n!ADDRESS 2:200/5\r\nFOO KILL @2:200/3 \r\nBAR KILL @2:300/7.1 @1:2/3 \r\n"},
      {"without a zone in the own address, zone 0 is written",
       "IN\r\n!ADDRESS 200/5\r\n!LINK 10 pw out Z n\r\nFOO 3 @1 @7/8.9\r\n",
       "IN\\\r\n!ADDRESS 200/5\r\n!LINK 0:200/10 pw out Z n\r\nFOO 3 @0:200/1 @0:7/8.9 \r\n"},
      {"zone 0 is written where the own address has a zone, so the link stays the same system",
       "IN\\\r\n!LINK 5/6 pw out Z n\r\n!ADDRESS 2:200/5\r\nFOO @0:7/8\r\n",
       "IN\\\r\n!ADDRESS 2:200/5\r\n!LINK 0:5/6 pw out Z n\r\nFOO @0:7/8 \r\n"},
      {"numbers: the last one counts, pelk's conversion, 0 kept where it is all the line holds",
       "IN\\\r\n!ADDRESS 2:200/5\r\nA 5 @1\r\nB @2\r\nC 12 7\r\nD KILL 5\r\nE $10\r\nF -1\r\n"
       "G -5\r\nH 0\r\nI junk\r\n",
       "IN\\\r\n!ADDRESS 2:200/5\r\nA 5 @2:200/1 \r\nB @2:200/2 \r\nC 7 \r\nD 5 \r\nE 16 \r\n"
       "F KILL \r\nG -5 \r\nH 0 \r\nI 0 \r\n"},
      {"no kept line is cut: comments, the inbound line, keyword lines",
       ";" + std::string(99, 'c') + "\r\nIN\\" + std::string(90, 'i') + "\r\n" + longTicket +
           "\r\n",
       ";" + std::string(99, 'c') + "\r\nIN\\" + std::string(90, 'i') + "\\\r\n" + longTicket +
           "\r\n"},
      {"lines without a tag are kept as they stand, blank lines dropped",
       "IN\\\r\n\r\n   \r\nLONELY\r\nNOTAG \r\n 12 @1:2/3\r\nFOO 1\r\n",
       "IN\\\r\nLONELY\r\nNOTAG \r\n 12 @1:2/3\r\nFOO 1 \r\n"},
      {"only comments: the inbound line is a lone backslash", ";only\r\n", ";only\r\n\\\r\n"},
      {"an empty file", "", "\\\r\n"},
      {"more than 25 links on a line are all kept",
       "IN\\\r\n!ADDRESS 1:1/1\r\nMANY @1 @2 @3 @4 @5 @6 @7 @8 @9 @10 @11 @12 @13 @14 @15 @16 @17 "
       "@18 @19 "
       "@20 @21 @22 @23 @24 @25 @26 @27\r\n",
       "IN\\\r\n!ADDRESS 1:1/1\r\nMANY @1:1/1 @1:1/2 @1:1/3 @1:1/4 @1:1/5 @1:1/6 @1:1/7 @1:1/8 "
       "@1:1/9 @1:1/10 @1:1/11 @1:1/12 @1:1/13 @1:1/14 @1:1/15 @1:1/16 @1:1/17 @1:1/18 @1:1/19 "
       "@1:1/20 @1:1/21 @1:1/22 @1:1/23 @1:1/24 @1:1/25 @1:1/26 @1:1/27 \r\n"},
      {"a line too long in full gives its addresses over the own address", ShortLinks(30),
       ShortLinks(30) + " \r\n"},
  };
  for (const RewriteCase& c : cases) {
    // Names the case in a failure message; as the checks are EXPECTs, the remaining cases still
    // run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RewrittenBytes(c.input), c.expected);
    // The normal form reads back into itself.
    EXPECT_EQ(RewrittenBytes(c.expected), c.expected);
  }
}

// Gives each test an empty folder holding at most PELK.CFG, so that counting the folder's entries
// reveals a leftover temporary file.
class RewriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("config_rewrite_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder name can repeat from one run to the next, so the remains of a stopped run must go
    // before anything is counted.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "PELK.CFG").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Joins the lines with CR LF whatever ended them in the file, so comparisons through it check
  // the lines and not their ends. The open is checked with EXPECT because an ASSERT cannot stand
  // in a function that returns a value.
  std::string ReadBytes(const std::string& path) {
    dos::TextReader reader;
    EXPECT_EQ(reader.Open(path).Code(), 0);
    std::string bytes, line;
    while (reader.ReadLine(line)) bytes += line + "\r\n";
    return bytes;
  }

  std::filesystem::path dir_;
  std::string file_;
};

// The file written keeps the old file's layout: each comment before the line it preceded, the
// old line ends. `change` is what a run did to the configuration read from `input`.
TEST(ConfigText, KeepsCommentsInPlaceAndTheLineEnds) {
  // `input` serves twice: it is read into the configuration and then passed to ConfigText as the
  // old file whose layout is kept.
  struct LayoutCase {
    const char* name;
    std::string input;
    std::function<void(Configuration&)> change;
    std::string expected;
  };
  // "!LINK 10" is short on purpose: it is written as "!LINK 2:200/10", and "; the links" stays
  // with it only because LineKeys completes both to the same address.
  const std::string sample =
      "; top\n"
      "/srv/in/\n"
      "!ADDRESS 2:200/5\n"
      "; the links\n"
      "!LINK 10 pw /out/10/ ZIP Ann\n"
      "\n"
      "; Bob's\n"
      "!LINK 2:200/20 pw2 /out/20/ ARJ Bob\n"
      "; utilities\n"
      "FOO 12 @2:200/10\n"
      "; old stuff\n"
      "GONE @2:200/20\n"
      "BAR 3\n"
      "; the end\n";
  const std::vector<LayoutCase> cases = {
      {"unchanged: LF kept, comments where they were", sample, [](Configuration&) {},
       "; top\n/srv/in/\n!ADDRESS 2:200/5\n; the links\n!LINK 2:200/10 pw /out/10/ ZIP Ann\n\n"
       "; Bob's\n!LINK 2:200/20 pw2 /out/20/ ARJ Bob\n; utilities\nFOO 12 @2:200/10 \n"
       "; old stuff\nGONE @2:200/20 \nBAR 3 \n; the end\n"},
      {"a removed echo's comment goes before the next line; a new echo has none", sample,
       [](Configuration& c) {
         // Removes GONE, the second echo. Its key is then missing from the new lines, so "; old
         // stuff" stays pending until BAR takes it.
         c.fileEchoes.erase(c.fileEchoes.begin() + 1);
         // Area number 0 is left out of the line because the echo has a link, which gives "NEW
         // @2:200/10 ".
         c.fileEchoes.insert(c.fileEchoes.begin(), FileEcho{0, "NEW", {{2, 200, 10, 0}}});
         // A link's key holds its address but not its compression, so the changed line still finds
         // "; Bob's" and the empty line above it.
         c.links[1].compression = "RAR";
       },
       "; top\n/srv/in/\n!ADDRESS 2:200/5\n; the links\n!LINK 2:200/10 pw /out/10/ ZIP Ann\n\n"
       "; Bob's\n!LINK 2:200/20 pw2 /out/20/ RAR Bob\nNEW @2:200/10 \n; utilities\n"
       "FOO 12 @2:200/10 \n; old stuff\nBAR 3 \n; the end\n"},
      {"CR LF stays CR LF", "; a\r\nIN\\\r\n; b\r\nFOO 1\r\n", [](Configuration&) {},
       "; a\r\nIN\\\r\n; b\r\nFOO 1 \r\n"},
      {"a lone CR stays a lone CR", "IN\\\r; b\rFOO 1\r", [](Configuration&) {},
       "IN\\\r; b\rFOO 1 \r"},
      {"a line that begins with a blank is a setting, kept once; blank lines stay",
       "IN\\\n ; not a comment\n   \nFOO 1\n", [](Configuration&) {},
       "IN\\\n ; not a comment\n   \nFOO 1 \n"},
      {"no old file: CR LF", "", [](Configuration& c) { c.main.inboundAsWritten = "IN\\"; },
       "IN\\\r\n"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Configuration config = Read(c.input);
    c.change(config);
    EXPECT_EQ(ConfigText(config, c.input), c.expected);
  }
}

TEST_F(RewriteFileTest, ReplacesTheFileAndLeavesNoTemporaryFile) {
  dos::TextWriter writer;
  ASSERT_EQ(writer.Create(file_).Code(), 0);
  ASSERT_EQ(writer.Write("IN\n;late\nFOO 3 @1:2/3\n").Code(), 0);
  ASSERT_EQ(writer.Close().Code(), 0);

  ConfigProblems problems;
  // The configuration is fully loaded before the rewrite starts; RewriteConfiguration then reads
  // the same file again for its comments and line ends.
  RewriteConfiguration(LoadConfiguration(file_, problems), file_);
  // The backslash added to "IN" proves that the file was really rewritten.
  EXPECT_EQ(ReadBytes(file_), "IN\\\r\n;late\r\nFOO 3 @1:2/3 \r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(RewriteFileTest, AReadOnlyFileIsNotReplaced) {
  dos::TextWriter writer;
  ASSERT_EQ(writer.Create(file_).Code(), 0);
  ASSERT_EQ(writer.Write("IN\n;late\n").Code(), 0);
  ASSERT_EQ(writer.Close().Code(), 0);
  // Set only after the writer has closed the file, and cleared again at the end so that TearDown
  // can delete it.
  ASSERT_EQ(dos::SetAttributes(file_, dos::kAttrReadOnly).Code(), 0);

  ConfigProblems problems;
  const Configuration read = LoadConfiguration(file_, problems);
  // A try block instead of EXPECT_THROW, because the error code has to be checked as well.
  try {
    RewriteConfiguration(read, file_);
    FAIL() << "replaced";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.Code(), dos::kAccessDenied);
  }
  // "IN" still lacks its backslash, so these are the old lines. The attribute is tested before the
  // temporary is created, hence the single entry below.
  EXPECT_EQ(ReadBytes(file_), "IN\r\n;late\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  (void)dos::SetAttributes(file_, 0);
}

TEST_F(RewriteFileTest, WritingIntoAMissingFolderThrowsAndLeavesNothing) {
  // Filled in by hand, as there is no file to load.
  Configuration written;
  written.main.inboundAsWritten = "IN\\";
  std::string missing = (dir_ / "gone" / "PELK.CFG").string();
  // With no old file the text is built from empty bytes, and the attribute check lets it through;
  // creating the temporary in the missing folder is what fails.
  EXPECT_THROW(RewriteConfiguration(written, missing), dos::IoError);
  EXPECT_FALSE(dos::Exists(missing));
  // Zero entries also shows that the writer did not create the folder "gone".
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 0);
}

}  // namespace
}  // namespace config
