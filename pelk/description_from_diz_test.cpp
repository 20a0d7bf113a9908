// End to end: descriptions taken from the FILE_ID.DIZ in received archives.
#include "pelk/description_from_diz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dos/fsops.h"
#include "pelk/hand_made_lha.h"
#include "pelk/hand_made_zip.h"
#include "ra/file_base_record.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using Names = std::vector<std::string>;

// Must equal the text DescriptionFromDiz logs, leading blanks included, as Logged compares the
// whole text.
constexpr const char* kUsing = "      ...Using FILE_ID.DIZ";

Names Numbered(int count, const std::string& prefix) {
  Names lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

std::string DosLines(const Names& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A BBS whose link 2:280/2 sends FOO.ZIP for UTILS (area 12, forwarded to 2:280/3).
class DizBbs {
 public:
  DizBbs() {
    bbs.AddLink("2:280/2", "secret", "Jan Two");
    link3 = bbs.AddLink("2:280/3", "pw3", "Jim Three");
    bbs.AddFileArea(12);
    // Description reads the area's text from the TXT folder made here.
    for (const char* kind : {"IDX", "HDR", "TXT"}) (void)dos::MakeDir(bbs.FileBaseDir() + kind);
  }
  void Ticket(const std::string& area = "UTILS") {
    // From and Pw match the first link above, because !SECURE is on by default and wants a ticket
    // to come from a link with its password. "Greeting" is the description that stays when no
    // FILE_ID.DIZ is used.
    bbs.AddTicket("FOO.TIC", {"Area " + area, "File FOO.ZIP", "Desc Greeting", "From 2:280/2",
                              "Pw secret"});
  }
  testdata::RunResult Run() {
    bbs.WriteAll();
    return bbs.RunPelk();
  }
  std::string Description() const {
    return BbsFixture::ReadFile(bbs.FileBaseDir() + "TXT/FDB12.TXT");
  }
  bool Logged(const std::string& text) const {
    for (const std::string& line : bbs.LogLines()) {
      // The first 16 characters of a log line are passed over and the rest must equal the text.
      // The size check comes first because substr throws when it starts past the end.
      if (line.size() > 16 && line.substr(16) == text) return true;
    }
    return false;
  }
  // The ticket written for 2:280/3.
  std::string LinkTicket() const {
    // Takes the first name that ends in .TIC, so the tests need not know what the ticket is
    // called. Empty text when there is none, which fails a search for its Desc line.
    for (const std::string& name : BbsFixture::List(link3)) {
      if (name.ends_with(".TIC")) return BbsFixture::ReadFile(link3 + name);
    }
    return "";
  }

  BbsFixture bbs;
  std::string link3;
};

// One row of the table below: prepare puts FOO.ZIP in the inbound, and may change a setting,
// before pelk runs.
struct DizCase {
  const char* what;
  std::function<void(DizBbs&)> prepare;
  Names description;  // the lines recorded in the file database
  // Rows that leave this out expect the archive's description; the two that keep "Greeting" set it
  // to false.
  bool usesDiz = true;
};

TEST(DescriptionFromDizTest, WhereTheDescriptionComesFrom) {
  // Gives back a prepare step that holds its own copy of the text, as the step runs only later, in
  // the loop.
  auto zipWithDiz = [](const std::string& diz) {
    return [diz](DizBbs& b) {
      b.bbs.AddFile("FOO.ZIP", HandMadeZip({{"PROG.EXE", "MZ"}, {"FILE_ID.DIZ", diz}}));
    };
  };
  Names ninety = Numbered(90, "line ");
  Names eighty(ninety.begin(), ninety.begin() + 80);
  const DizCase cases[] = {
      {"three lines and two blank ones", zipWithDiz("One\r\nTwo\r\nThree\r\n\r\n   \r\n"),
       {"One", "Two", "Three"}},
      {"90 lines", zipWithDiz(DosLines(ninety)), eighty},
      {"a line of 200 characters", zipWithDiz(std::string(200, 'x') + "\r\n"),
       {std::string(128, 'x')}},
      {"an empty FILE_ID.DIZ", zipWithDiz(""), {}},
      {"folder parts of the entry dropped",
       [](DizBbs& b) { b.bbs.AddFile("FOO.ZIP", HandMadeZip({{"../docs/file_id.diz", "Up"}})); },
       {"Up"}},
      {"an LHA archive with level-2 headers",
       [](DizBbs& b) { b.bbs.AddFile("FOO.ZIP", HandMadeLha({{"FILE_ID.DIZ", "From LHA\r\n"}})); },
       {"From LHA"}},
      {"an ARJ archive",
       [](DizBbs& b) {
         const std::string in = b.bbs.InboundDir();
         // The archive is made by the arj program, which must be installed. The mv restores the
         // name FOO.ZIP where arj has added its own extension, and the rm takes away the loose
         // FILE_ID.DIZ, so that the description can come only from inside the archive.
         const std::string command = "cd '" + in + "' && printf 'From ARJ\\r\\n' > FILE_ID.DIZ" +
                                     " && arj a -y FOO.ZIP FILE_ID.DIZ >/dev/null" +
                                     " && mv FOO.ZIP.arj FOO.ZIP 2>/dev/null; rm -f FILE_ID.DIZ";
         ASSERT_EQ(std::system(command.c_str()), 0);
       },
       {"From ARJ"}},
      {"!DIZ OFF",
       [](DizBbs& b) {
         // The archive does hold a FILE_ID.DIZ, so "Greeting" in the result shows that the switch
         // decided and not a missing entry.
         b.bbs.SetDirective("!DIZ", "OFF");
         b.bbs.AddFile("FOO.ZIP", HandMadeZip({{"FILE_ID.DIZ", "Never read"}}));
       },
       {"Greeting"},
       false},
      {"no FILE_ID.DIZ in the archive",
       [](DizBbs& b) { b.bbs.AddFile("FOO.ZIP", HandMadeZip({{"README", "x"}})); },
       {"Greeting"},
       false},
  };
  for (const DizCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets its own BBS, so no file, log line or description of an earlier row can satisfy
    // its checks.
    DizBbs b;
    b.bbs.AddEcho("UTILS 12 @2:280/3");
    b.Ticket();
    c.prepare(b);
    const testdata::RunResult r = b.Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // For the empty FILE_ID.DIZ this is the encoding of no lines: an empty description still
    // replaces the ticket's.
    EXPECT_EQ(b.Description(), ra::EncodeDescription(c.description));
    EXPECT_EQ(b.Logged(kUsing), c.usesDiz);
    const Names inbound = BbsFixture::List(b.bbs.InboundDir());
    EXPECT_EQ(std::count(inbound.begin(), inbound.end(), "FILE_ID.DIZ"), 0);
    // The link's ticket was written before the description was looked for.
    EXPECT_NE(b.LinkTicket().find("Desc Greeting\r\n"), std::string::npos);
  }
}

// A file only passed on is never unpacked: its links get the ticket's description.
TEST(DescriptionFromDizTest, APassThroughFileKeepsTheTicketsDescription) {
  DizBbs b;
  // Area 0 is FileEcho::kNoArea: the file goes to the links and into no file area.
  b.bbs.AddEcho("UTILS 0 @2:280/3");
  b.Ticket();
  b.bbs.AddFile("FOO.ZIP", HandMadeZip({{"FILE_ID.DIZ", "From the archive\r\n"}}));
  const testdata::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With no file area there is no recorded description to compare, so the log and the link's
  // ticket have to show it.
  EXPECT_FALSE(b.Logged(kUsing));
  const Names inbound = BbsFixture::List(b.bbs.InboundDir());
  EXPECT_EQ(std::count(inbound.begin(), inbound.end(), "FILE_ID.DIZ"), 0);
  EXPECT_NE(b.LinkTicket().find("Desc Greeting\r\n"), std::string::npos);
}

// The received file is imported whole whatever its archive holds, and nothing of it is left in
// the inbound.
TEST(DescriptionFromDizTest, TheReceivedFileIsImportedWhole) {
  DizBbs b;
  b.bbs.AddEcho("UTILS 12");
  b.Ticket();
  // The second entry also ends in .diz but has another name: it must neither become the
  // description nor be left in the inbound.
  const std::string zip = HandMadeZip({{"FILE_ID.DIZ", "Desc\r\n"}, {"a/b/c.diz", "other"}});
  b.bbs.AddFile("FOO.ZIP", zip);
  const testdata::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Compared with the very bytes that were sent, so taking the description out may not change the
  // archive.
  EXPECT_EQ(BbsFixture::ReadFile(b.bbs.FileAreaDir(12) + "FOO.ZIP"), zip);
  EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()), Names{});
  EXPECT_EQ(b.Description(), ra::EncodeDescription({"Desc"}));
}

// A FILE_ID.DIZ or NEWS.DIZ waiting in the inbound is another link's file: it is no one's
// description, the description of a received archive never lands on it, and it is filed (or
// waits) as it is.
TEST(DescriptionFromDizTest, DescriptionsTouchNoWaitingFile) {
  const std::string archive =
      HandMadeZip({{"FILE_ID.DIZ", "From the archive\r\n"}, {"NEWS.DIZ", "Archive news"}});
  // The second row sends plain text under the name FOO.ZIP. It is no archive, so the ticket's
  // description must stay, and the FILE_ID.DIZ lying beside it must not be used instead.
  struct Case {
    const char* what;
    std::string received;
    Names description;
  } cases[] = {{"an archive", archive, {"From the archive"}},
               {"no archive", "no archive", {"Greeting"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DizBbs b;
    b.bbs.AddEcho("UTILS 12");
    b.Ticket();
    b.bbs.AddFile("FOO.ZIP", c.received);
    b.bbs.AddFile("FILE_ID.DIZ", "Lying here\r\n");
    // The waiting FILE_ID.DIZ has a ticket of its own and is filed in the same run; the text
    // expected below has its description after that of FOO.ZIP.
    b.bbs.AddTicket("ZZZ.TIC", {"Area UTILS", "File FILE_ID.DIZ", "Desc Its own", "From 2:280/2",
                                "Pw secret"});
    // No ticket names this file, so it must still be there, unchanged, after the run, although the
    // archive holds an entry of the same name.
    b.bbs.AddFile("NEWS.DIZ", "Waiting news");
    const testdata::RunResult r = b.Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(b.Description(),
              ra::EncodeDescription(c.description) + ra::EncodeDescription({"Its own"}));
    EXPECT_EQ(BbsFixture::ReadFile(b.bbs.FileAreaDir(12) + "FILE_ID.DIZ"), "Lying here\r\n");
    EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()), Names{"NEWS.DIZ"});
    EXPECT_EQ(BbsFixture::ReadFile(b.bbs.InboundDir() + "NEWS.DIZ"), "Waiting news");
  }
}

// A received file of that name is the file, not its own description: it is imported whole.
TEST(DescriptionFromDizTest, AReceivedFileIdDizIsImported) {
  DizBbs b;
  b.bbs.AddEcho("UTILS 12");
  // The name is in lower case because DescriptionFromDiz compares it in upper case: this spelling
  // must be recognised too.
  b.bbs.AddTicket("FOO.TIC", {"Area UTILS", "File file_id.diz", "Desc Greeting", "From 2:280/2",
                              "Pw secret"});
  b.bbs.AddFile("file_id.diz", "The file itself\r\n");
  const testdata::RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(BbsFixture::ReadFile(b.bbs.FileAreaDir(12) + "file_id.diz"), "The file itself\r\n");
  // The file's own text must not turn up here, only the ticket's line.
  EXPECT_EQ(b.Description(), ra::EncodeDescription({"Greeting"}));
  EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()), Names{});
}

}  // namespace
}  // namespace pelk
