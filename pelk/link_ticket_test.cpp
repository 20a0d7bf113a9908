/*
 * Checks the text of outgoing tickets and the names their files get. The text tests put received
 * lines through the ticket reader, build a ticket from the result with a fixed clock and compare
 * whole texts, so the order of rows and the line ends count as much as the content. The name tests
 * create files in the fixture's inbound folder and follow which number is chosen when names are
 * taken. The last test joins both halves by writing one received ticket for two links.
 */
#include "pelk/link_ticket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/file.h"
#include "dos/os_calls.h"
#include "dos/path.h"
#include "dos/textfile.h"
#include "fidoutil/address.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;

// Ends the last line with CR LF too, as LinkTicketText does, so one helper serves for received
// input and for expected output.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Takes well-formed addresses only, since the result of the parse is not looked at.
fido::FidoAddress Addr(const std::string& text) {
  fido::FidoAddress a;
  fido::ParseAddr(text, a);
  return a;
}

// 2026-03-05 09:05:07, a Thursday; the Path line's number is the packed (even) second.
fido::ClockReading Clock() {
  fido::ClockReading now;
  now.dateTime = {2026, 3, 5, 9, 5, 7};
  now.weekday = 4;
  return now;
}
// 1772701506 is 20517 days of 86400 seconds plus 32706, which is 09:05:06; the text after it keeps
// the odd second 07.
constexpr const char* kPathLine = "Path 2:280/1 1772701506 Thu Mar 05 09:05:07 2026";

class LinkTicketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A zone set where the tests run would add its offset to the Path line and break the exact
    // comparisons.
    unsetenv("TZ");
    config_.mainAddress = Addr("2:280/1");
    echo_.areaNumber = 12;
    echo_.tag = "UTILS";
    // The second 2:280/2 shows that added Seenby rows are checked against the received ones but
    // not against each other: unless 2:280/2 was already seen, it is written twice.
    echo_.links = {Addr("2:280/2"), Addr("2:280/3"), Addr("2:280/2")};
  }

  TicketInfo Read(const std::vector<std::string>& lines) {
    dos::TextReader reader;
    reader.OpenBytes(Lines(lines));
    TicketInfo info = ReadTicketFrom(reader, config_);
    // A Replaces equal to the file name gives no row, so a ticket received without one is written
    // without one.
    if (info.replaces.empty()) info.replaces = info.fileName;  // as processing does first
    return info;
  }
  std::string Text(const std::vector<std::string>& lines, const std::string& pw = "linkpw") {
    return LinkTicketText(config_, Read(lines), pw, echo_, Clock());
  }

  config::MainConfig config_;
  config::FileEcho echo_;
};

// From, Created and Pw give way to pelk's own lines, the Crc is rewritten in lower case, and
// Areadesc and Size, which pelk does not write itself, move behind Pw. Of this system and its
// links only 2:280/3 was already seen, so 2:280/1 and the doubled 2:280/2 are added.
TEST_F(LinkTicketTest, EveryRowInItsOrder) {
  EXPECT_EQ(Text({"Area UTILS", "Areadesc Utilities", "Origin 2:280/9 origin note", "From 2:280/9",
                  "File FOO.ZIP", "Replaces FOO*.ZIP", "Desc A fine file", "LDesc Line one",
                  "LDesc Line two", "Crc 1A2B3C4D", "Created by Other 1.0", "Size 1234",
                  "Path 2:280/9 1000 Mon", "Path 2:280/8 1001 Tue", "Seenby 2:280/9",
                  "Seenby 2:280/3", "Pw secret"}),
            Lines({"Area UTILS", "Origin 2:280/9 origin note", "From 2:280/1", "File FOO.ZIP",
                   "Replaces FOO*.ZIP", "Desc A fine file", "LDesc Line one", "LDesc Line two",
                   "Crc 1a2b3c4d", "Created by Pelk 2.0", "Path 2:280/9 1000 Mon",
                   "Path 2:280/8 1001 Tue", kPathLine, "Seenby 2:280/9", "Seenby 2:280/3",
                   "Seenby 2:280/1", "Seenby 2:280/2", "Seenby 2:280/2", "Pw linkpw",
                   "Areadesc Utilities", "Size 1234"}));
}

// A ticket as today's processors write it: the lines pelk does not write again go to each link
// unchanged, in their order, after pelk's own; the per-link ones (From, To, Pw) do not.
TEST_F(LinkTicketTest, AModernTicketIsPassedOnWhole) {
  // 9 + 250 + 7 = 266 characters, so cutting the name at 255 would fail the comparison.
  const std::string longName = "Foo Tool " + std::string(250, 'v') + ".tar.gz";
  // Keywords are matched in any case, yet carried lines keep their received spelling: PATH and
  // SEENBY stay in upper case beside the Path and Seenby rows pelk adds. SEENBY 2:280/1 already
  // names this system, so no row is added for it.
  EXPECT_EQ(
      Text({"AREA UTILS", "AREADESC Utilities for all", "ORIGIN 2:280/9", "FROM 2:280/9",
            "TO 2:280/1", "FILE FOO.ZIP", "LFILE " + longName, "SIZE 1234", "DATE 1705312800",
            "DESC A fine file", "LDESC Line one", "MAGIC FOO", "CRC 1A2B3C4D",
            "CREATED by Other 1.0", "X-Signed-By Jane", "PATH 2:280/9 1705312800 Mon Jan 15",
            "SEENBY 2:280/9", "SEENBY 2:280/1", "PW secret"}),
      Lines({"Area UTILS", "ORIGIN 2:280/9", "From 2:280/1", "File FOO.ZIP", "Desc A fine file",
             "LDesc Line one", "Crc 1a2b3c4d", "Created by Pelk 2.0",
             "PATH 2:280/9 1705312800 Mon Jan 15", kPathLine, "SEENBY 2:280/9", "SEENBY 2:280/1",
             "Seenby 2:280/2", "Seenby 2:280/3", "Seenby 2:280/2", "Pw linkpw",
             "AREADESC Utilities for all", "LFILE " + longName, "SIZE 1234", "DATE 1705312800",
             "MAGIC FOO", "X-Signed-By Jane"}));
}

// Which received lines are carried over, and which Seenby rows are added.
TEST_F(LinkTicketTest, CarriedLinesAndAddedSeenbys) {
  struct Case {
    const char* what;
    std::vector<std::string> received;
    std::vector<std::string> expected;
  };
  // In the second case 2:280/2 was seen on a line that is not carried, so it appears nowhere in
  // the result. In the fifth, Pw ends the Path block after "Path 1" and Crc ends the Seenby block
  // after 2:280/9, so "Path 2" and 2:280/8 are dropped; its Area and File rows are written
  // although they are empty.
  const std::vector<Case> cases = {
      {"minimal: no Replaces row, no LDesc, no carried blocks",
       {"Area UTILS", "File FOO.ZIP", "Crc 0"},
       {"Area UTILS", "From 2:280/1", "File FOO.ZIP", "Desc No description available",
        "Crc 00000000", "Created by Pelk 2.0", kPathLine, "Seenby 2:280/1", "Seenby 2:280/2",
        "Seenby 2:280/3", "Seenby 2:280/2", "Pw linkpw"}},
      {"Seenby lines before the Path lines are not carried, but still count as seen",
       {"Area UTILS", "File FOO.ZIP", "Origin 2:280/9", "Seenby 2:280/2", "Path 2:280/9 1 x"},
       {"Area UTILS", "Origin 2:280/9", "From 2:280/1", "File FOO.ZIP",
        "Desc No description available", "Crc 00000000", "Created by Pelk 2.0", "Path 2:280/9 1 x",
        kPathLine, "Seenby 2:280/1", "Seenby 2:280/3", "Pw linkpw"}},
      {"upper-case SEENBY lines are carried as Seenby lines are; we are in them",
       {"Area UTILS", "File FOO.ZIP", "Origin 2:280/9", "Path 2:280/9 1 x", "SEENBY 2:280/1",
        "SEENBY 2:280/3"},
       {"Area UTILS", "Origin 2:280/9", "From 2:280/1", "File FOO.ZIP",
        "Desc No description available", "Crc 00000000", "Created by Pelk 2.0", "Path 2:280/9 1 x",
        kPathLine, "SEENBY 2:280/1", "SEENBY 2:280/3", "Seenby 2:280/2", "Seenby 2:280/2",
        "Pw linkpw"}},
      {"a ticket without Origin keeps its Path and Seenby blocks",
       {"Area UTILS", "File FOO.ZIP", "Path 2:280/9 1 x", "Seenby 2:280/9"},
       {"Area UTILS", "From 2:280/1", "File FOO.ZIP", "Desc No description available",
        "Crc 00000000", "Created by Pelk 2.0", "Path 2:280/9 1 x", kPathLine, "Seenby 2:280/9",
        "Seenby 2:280/1", "Seenby 2:280/2", "Seenby 2:280/3", "Seenby 2:280/2", "Pw linkpw"}},
      {"only the first Origin and the first block of each kind; lines between end a block",
       {"Origin A", "Origin B", "Path 1", "Pw x", "Path 2", "Seenby 2:280/9", "Crc 0",
        "Seenby 2:280/8"},
       {"Area ", "Origin A", "From 2:280/1", "File ", "Desc No description available",
        "Crc 00000000", "Created by Pelk 2.0", "Path 1", kPathLine, "Seenby 2:280/9",
        "Seenby 2:280/1", "Seenby 2:280/2", "Seenby 2:280/3", "Seenby 2:280/2", "Pw linkpw"}},
      {"a D line after L lines changes the Desc row only; Replaces equal to File is not written",
       {"Area UTILS", "File FOO.ZIP", "Replaces FOO.ZIP", "LDesc long", "Desc short"},
       {"Area UTILS", "From 2:280/1", "File FOO.ZIP", "Desc short", "LDesc long", "Crc 00000000",
        "Created by Pelk 2.0", kPathLine, "Seenby 2:280/1", "Seenby 2:280/2", "Seenby 2:280/3",
        "Seenby 2:280/2", "Pw linkpw"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.received), Lines(c.expected)) << c.what;
  }
}

TEST_F(LinkTicketTest, AHeldTicketHasAnEmptyPassword) {
  const std::string text = Text({"Area UTILS", "File FOO.ZIP"}, "");
  // The five characters are "Pw", a space, CR and LF: the row and its space stay even when no
  // password follows.
  EXPECT_EQ(text.substr(text.size() - 5), "Pw \r\n");
}

TEST_F(LinkTicketTest, TheZoneOfTzFollowsTheYear) {
  // On 5 March 2026 this zone is still on standard time, five hours behind UTC; daylight saving
  // begins on the 8th. The number inside kPathLine does not change with the zone, only the suffix
  // is added.
  setenv("TZ", "EST5EDT", 1);
  const std::string text = Text({"Area UTILS", "File FOO.ZIP"});
  unsetenv("TZ");
  EXPECT_NE(text.find(std::string(kPathLine) + " UTC-0500\r\n"), std::string::npos) << text;
}

TEST(TicketNumberTest, SecondsOfTheDayPlusTheLastDigitOfTheDay) {
  // 432000 + 32400 + 300 + 7 = 464707, the number in many of the names below. Day 10 ends in 0 and
  // so starts the cycle again, and the last second of day 29 gives 777600 + 86399 = 863999, the
  // highest number.
  EXPECT_EQ(TicketNumberAt({2026, 3, 5, 9, 5, 7}), 5u * 86400 + 9 * 3600 + 5 * 60 + 7);
  EXPECT_EQ(TicketNumberAt({2026, 3, 10, 0, 0, 0}), 0u);
  EXPECT_EQ(TicketNumberAt({2026, 3, 29, 23, 59, 59}), 863999u);
  EXPECT_EQ(TicketFileName(7, ".TIC"), "PE000007.TIC");
  EXPECT_EQ(TicketFileName(863999, ".XTC"), "PE863999.XTC");
}

class TicketNamesTest : public ::testing::Test {
 protected:
  // The default time gives the number 464707. Tests read tickets back without flushing commits_,
  // because a ticket has its name and its whole text before the flush makes it durable.
  std::string Create(LinkTicketNames& names, const std::string& ext, const std::string& text,
                     const fido::DateTimeRec& t = {2026, 3, 5, 9, 5, 7}) {
    return dos::NamePart(names.CreateTicketFile(bbs_.InboundDir(), ext, t, text, commits_));
  }
  void Put(const std::string& name, const std::string& text) { bbs_.AddFile(name, text); }

  BbsFixture bbs_;
  dos::CommitBatch commits_;
};

TEST_F(TicketNamesTest, TicketsOfOneSecondTakeTheNextFreeNumbers) {
  // With 464708 taken by another file, the second and third tickets move on to 464709 and 464710.
  Put("PE464708.TIC", "someone else's");
  LinkTicketNames names;
  EXPECT_EQ(Create(names, ".TIC", "one"), "PE464707.TIC");
  EXPECT_EQ(Create(names, ".TIC", "two"), "PE464709.TIC");
  EXPECT_EQ(Create(names, ".TIC", "three"), "PE464710.TIC");
  EXPECT_EQ(BbsFixture::ReadFile(bbs_.InboundDir() + "PE464708.TIC"), "someone else's");
  EXPECT_EQ(BbsFixture::ReadFile(bbs_.InboundDir() + "PE464709.TIC"), "two");
  // A later run of the same second finds them on disk and overwrites none.
  LinkTicketNames nextRun;
  // A new object remembers no numbers, so it starts from 464707 again and has to pass four taken
  // names.
  EXPECT_EQ(Create(nextRun, ".TIC", "four"), "PE464711.TIC");
  EXPECT_EQ(BbsFixture::ReadFile(bbs_.InboundDir() + "PE464707.TIC"), "one");
}

// Where the file system cannot make a file without a name, tickets are written under a
// temporary name of this process alone: a file of the name an older run wrote through, and
// another process's temporary, are never taken for this ticket, and a ticket's name taken in
// another case is skipped as on the file systems that can.
TEST_F(TicketNamesTest, TheTemporaryNameBelongsToThisProcessAlone) {
  Put("PETICKET.TMP", "someone else's");
  const std::string other = "~PE1-AAAAAA.TMP";
  Put(other, "another process's");
  Put("pe464707.tic", "taken");
  dos::ScopedOsCalls withoutUnnamedFiles;
  // EOPNOTSUPP is the error of a file system that cannot make unnamed files, and it sends the
  // creation through a temporary name instead.
  withoutUnnamedFiles.Calls().openUnnamed = [](const char*, int, mode_t) {
    errno = EOPNOTSUPP;
    return -1;
  };
  LinkTicketNames names;
  // The name on disk differs from PE464707.TIC only in case and still counts as taken.
  EXPECT_EQ(Create(names, ".TIC", "one"), "PE464708.TIC");
  EXPECT_EQ(BbsFixture::ReadFile(bbs_.InboundDir() + "pe464707.tic"), "taken");
  std::filesystem::remove(bbs_.InboundDir() + "pe464707.tic");
  // A new object is needed to get 464707 now that it is free, because the first one remembers
  // having given out 464708 for this folder.
  LinkTicketNames nextRun;
  EXPECT_EQ(Create(nextRun, ".TIC", "one"), "PE464707.TIC");
  EXPECT_EQ(BbsFixture::ReadFile(bbs_.InboundDir() + "PE464707.TIC"), "one");
  // The exact listing also shows that neither ticket left a temporary file behind.
  EXPECT_EQ(BbsFixture::List(bbs_.InboundDir()),
            (std::vector<std::string>{"PE464707.TIC", "PE464708.TIC", "PETICKET.TMP", other}));
  EXPECT_EQ(BbsFixture::ReadFile(bbs_.InboundDir() + "PETICKET.TMP"), "someone else's");
  EXPECT_EQ(BbsFixture::ReadFile(bbs_.InboundDir() + other), "another process's");
}

TEST_F(TicketNamesTest, AHeldTicketAvoidsTheNameItWillBeRenamedTo) {
  // No ".XTC" is in the folder; the ".TIC" alone makes 464707 unusable for a held ticket.
  Put("PE464707.TIC", "received");
  LinkTicketNames names;
  EXPECT_EQ(Create(names, ".XTC", "held"), "PE464708.XTC");
}

TEST_F(TicketNamesTest, NumbersWrapAfterTenDays) {
  // 863999 is the last number of the cycle, so the next one tried is 0 and not 864000.
  Put("PE863999.TIC", "x");
  LinkTicketNames names;
  EXPECT_EQ(Create(names, ".TIC", "y", {2026, 3, 29, 23, 59, 59}), "PE000000.TIC");
}

TEST_F(TicketNamesTest, TwoLinksGetTicketsOfOneNameThatDifferOnlyInPw) {
  config::MainConfig config;
  config.mainAddress = Addr("2:280/1");
  config::FileEcho echo;
  echo.links = {Addr("2:280/2"), Addr("2:280/3")};
  const std::string a = bbs_.AddLink("2:280/2", "pwa", "A");
  const std::string b = bbs_.AddLink("2:280/3", "pwb", "B");
  bbs_.AddTicket("FOO.TIC", {"Area UTILS", "File FOO.ZIP", "Origin 2:280/9", "Path 2:280/9 1 x",
                             "Seenby 2:280/9", "Pw in"});
  const std::string received = bbs_.InboundDir() + "FOO.TIC";
  TicketInfo info = ReadTicket(received, config);
  // Set as in Read above, so that no Replaces row is written.
  info.replaces = info.fileName;
  LinkTicketNames names;
  // A and B are different folders and numbers are kept per folder, so the one names object gives
  // 464707 to both tickets.
  const std::string pa =
      WriteLinkTicket(names, config, info, a, "pwa", false, echo, Clock(), commits_);
  const std::string pb =
      WriteLinkTicket(names, config, info, b, "pwb", false, echo, Clock(), commits_);
  EXPECT_EQ(dos::NamePart(pa), "PE464707.TIC");
  EXPECT_EQ(dos::NamePart(pb), "PE464707.TIC");
  std::string ta = BbsFixture::ReadFile(pa);
  std::string tb = BbsFixture::ReadFile(pb);
  // "Pw pwa" with CR LF is eight characters. These checks stop the test when the last line is
  // anything else, since the comparison below cuts off exactly those eight.
  ASSERT_EQ(ta.substr(ta.size() - 8), "Pw pwa\r\n");
  ASSERT_EQ(tb.substr(tb.size() - 8), "Pw pwb\r\n");
  EXPECT_EQ(ta.substr(0, ta.size() - 8), tb.substr(0, tb.size() - 8));
  // The CR LF in front makes the match start at the beginning of a line.
  EXPECT_NE(ta.find("\r\nOrigin 2:280/9\r\n"), std::string::npos) << ta;
  EXPECT_NE(ta.find("\r\nPath 2:280/9 1 x\r\n"), std::string::npos) << ta;
  EXPECT_TRUE(BbsFixture::Exists(received));  // the caller deletes it
}

}  // namespace
}  // namespace pelk
