// End to end: tickets and files in an inbound, a run of pelk, and what it left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dos/fsops.h"
#include "pelk/file_base_record.h"
#include "pelk/process_ticket.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using Names = std::vector<std::string>;

constexpr const char* kContents = "hello";   // CRC-32 3610a686
constexpr const char* kHeld = "PE464707.TIC";  // the clock's ticket number, released at the end

Names Ticket(const Names& replaced = {}) {
  Names lines = {"Area UTILS", "File FOO.ZIP", "Crc 3610A686", "Desc Greeting", "From 2:280/2",
                 "Seenby 2:280/2", "Pw secret"};
  for (const std::string& line : replaced) {
    const std::string keyword = line.substr(0, line.find(' '));
    bool found = false;
    for (std::string& l : lines) {
      if (l.substr(0, l.find(' ')) == keyword) {
        l = line;
        found = true;
      }
    }
    if (!found) lines.push_back(line);
  }
  return lines;
}

// A BBS with two links (2:280/2 "secret", 2:280/3 "pw3") and file area 12.
class Bbs {
 public:
  Bbs() {
    link2_ = bbs.AddLink("2:280/2", "secret", "Jan Two");
    link3_ = bbs.AddLink("2:280/3", "pw3", "Jim Three");
    bbs.AddFileArea(12);
    for (const char* kind : {"IDX", "HDR", "TXT"}) dos::MakeDir(bbs.FileBaseDir() + kind);
  }
  Names Inbound() const { return BbsFixture::List(bbs.InboundDir()); }
  Names Link2() const { return BbsFixture::List(link2_); }
  Names Link3() const { return BbsFixture::List(link3_); }
  Names Area() const { return BbsFixture::List(bbs.FileAreaDir(12)); }
  // The log of the last run, without the date prefixes, "Pelk fired up." and the blank line.
  Names RunLog() const {
    Names texts;
    for (const std::string& line : bbs.LogLines()) {
      if (line.empty()) continue;
      const std::string text = line.substr(16);
      if (text == "Pelk fired up.") {
        texts.clear();
      } else {
        texts.push_back(text);
      }
    }
    return texts;
  }
  std::vector<std::string> Recorded() const {
    Names names;
    const std::string header = BbsFixture::ReadFile(bbs.FileBaseDir() + "HDR/FDB12.HDR");
    for (size_t at = 0; at + kFdbHeaderRecordSize <= header.size(); at += kFdbHeaderRecordSize) {
      names.push_back(RecordName(header.substr(at, kFdbHeaderRecordSize)));
    }
    return names;
  }
  void Run() {
    const testdata::RunResult r = bbs.RunPelk();
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  }

  BbsFixture bbs;

 private:
  std::string link2_, link3_;
};

struct Row {
  const char* what;
  Names setup;  // directive lines for PELK.CFG and the area line
  Names ticket;
  bool withFile;
  Names inbound, link2, link3, area;
  Names log;
  std::function<void(BbsFixture&)> prepare = nullptr;
};

// "{AREA}" stands for area 12's folder; "{CREATED}" for the log lines of a new file database.
Names Expand(const Names& lines, const BbsFixture& bbs) {
  Names expanded;
  for (std::string line : lines) {
    if (line == "{CREATED}") {
      for (const char* file : {"IDX/FDB12.IDX", "HDR/FDB12.HDR", "TXT/FDB12.TXT"}) {
        expanded.push_back("!! Created filebase file: " + bbs.SystemPath("ra/fdb/") + file);
      }
      continue;
    }
    const size_t at = line.find("{AREA}");
    if (at != std::string::npos) line.replace(at, 6, bbs.SystemPath("files/12/"));
    expanded.push_back(line);
  }
  return expanded;
}

const char* const kSent3 = "    ... Sent to 2:280/3";
const char* const kSeen2 = "      !! Seen by 2:280/2";
const char* const kCopying = "      Copying FOO.ZIP to {AREA}";

TEST(ProcessTicketTest, OutcomeOfEveryKindOfEchoAndSetting) {
  const Names both = {"FOO.TIC", "FOO.ZIP"};
  const Names sent = {"FOO.ZIP", kHeld};
  const std::vector<Row> rows = {
      {"no echo", {}, Ticket(), true, both, {}, {}, {}, {"FOO.ZIP uses undefined area UTILS"}},
      {"no echo, !UNKNOWN KILL", {"!UNKNOWN KILL"}, Ticket(), true, {}, {}, {}, {},
       {"FOO.ZIP uses undefined area UTILS"}},
      {"KILL without links", {"UTILS KILL"}, Ticket(), true, {}, {}, {}, {},
       {"Killing unwanted file FOO.ZIP (UTILS)"}},
      {"KILL with links forwards, then deletes", {"UTILS kill @2:280/2 @2:280/3"}, Ticket(), true,
       {}, {}, sent, {}, {"   >> Processing FOO.ZIP in UTILS", kSeen2, kSent3}},
      {"no number, no links", {"UTILS"}, Ticket(), true, both, {}, {}, {},
       {"FOO.ZIP uses undefined area UTILS"}},
      {"pass-through is forwarded and held", {"UTILS @2:280/3"}, Ticket(), true, sent, {}, sent,
       {}, {"   >> Processing FOO.ZIP in UTILS", kSent3}},
      {"pass-through with !UNKNOWN KILL", {"!UNKNOWN KILL", "UTILS @2:280/3"}, Ticket(), true, {},
       {}, sent, {}, {"   >> Processing FOO.ZIP in UTILS", kSent3}},
      {"numbered: forwarded and imported", {"UTILS 12 @2:280/2 @2:280/3"}, Ticket(), true, {}, {},
       sent, {"FOO.ZIP"}, {"   >> Processing FOO.ZIP in UTILS", kSeen2, kSent3, kCopying, "{CREATED}"}},
      {"numbered without links", {"UTILS 12"}, Ticket(), true, {}, {}, {}, {"FOO.ZIP"},
       {"   >> Processing FOO.ZIP in UTILS", kCopying, "{CREATED}"}},
      {"a link slot without !LINK is skipped silently", {"UTILS 12 @2:280/9 @2:280/3"}, Ticket(),
       true, {}, {}, sent, {"FOO.ZIP"},
       {"   >> Processing FOO.ZIP in UTILS", kSent3, kCopying, "{CREATED}"}},
      {"the tag is a pattern", {"UTI* 12"}, Ticket(), true, {}, {}, {}, {"FOO.ZIP"},
       {"   >> Processing FOO.ZIP in UTILS", kCopying, "{CREATED}"}},
      {"!CRC with the right CRC", {"!CRC ON", "!VERIFY ON", "UTILS 12 @2:280/3"}, Ticket(), true,
       {}, {}, sent, {"FOO.ZIP"}, {"   >> Processing FOO.ZIP in UTILS", kSent3, kCopying, "{CREATED}"}},
      {"!CRC with a wrong CRC sends nothing", {"!CRC ON", "UTILS 12 @2:280/3"},
       Ticket({"Crc 3610A687"}), true, both, {}, {}, {},
       {"   >> Processing FOO.ZIP in UTILS", "      !! File failed CRC check"}},
      {"a wrong CRC without !CRC goes through", {"UTILS 12"}, Ticket({"Crc 0"}), true, {}, {}, {},
       {"FOO.ZIP"}, {"   >> Processing FOO.ZIP in UTILS", kCopying, "{CREATED}"}},
      {"file missing", {"UTILS 12"}, Ticket(), false, {"FOO.TIC"}, {}, {}, {},
       {"File FOO.ZIP not found."}},
      {"file missing, !ORPHAN KILL", {"!ORPHAN KILL", "UTILS 12"}, Ticket(), false, {}, {}, {}, {},
       {"File FOO.ZIP not found."}},
      {"!ORPHAN with another value", {"!ORPHAN kill", "UTILS 12"}, Ticket(), false, {"FOO.TIC"},
       {}, {}, {}, {"File FOO.ZIP not found."}},
      {"no From line", {"UTILS 12 @2:280/3"}, Ticket({"From"}), true, {"FOO.SEC", "FOO.ZIP"}, {},
       {}, {}, {"!! Bad ticket FOO.TIC: no sender"}},
      {"a sender that is no link", {"UTILS 12 @2:280/3"}, Ticket({"From 2:280/7"}), true,
       {"FOO.SEC", "FOO.ZIP"}, {}, {}, {}, {"!! Bad ticket FOO.TIC: sender 2:280/7 is not a link"}},
      {"a wrong password", {"UTILS 12 @2:280/3"}, Ticket({"Pw secrets"}), true,
       {"FOO.SEC", "FOO.ZIP"}, {}, {}, {}, {"!! Bad ticket FOO.TIC: wrong password from 2:280/2"}},
      {"the password in another case", {"UTILS 12"}, Ticket({"Pw SECRET"}), true, {}, {}, {},
       {"FOO.ZIP"}, {"   >> Processing FOO.ZIP in UTILS", kCopying, "{CREATED}"}},
      {"!SECURE OFF takes any sender", {"!SECURE OFF", "UTILS 12"}, Ticket({"From 2:280/7"}), true,
       {}, {}, {}, {"FOO.ZIP"}, {"   >> Processing FOO.ZIP in UTILS", kCopying, "{CREATED}"}},
      {"our own address outside a pass-through echo", {"UTILS 12 @2:280/3"},
       Ticket({"From 2:280/1"}), true, {"FOO.SEC", "FOO.ZIP"}, {}, {}, {},
       {"!! Bad ticket FOO.TIC: sender 2:280/1 is not a link"}},
      {"a forged held ticket sends nothing", {"UTILS @2:280/2 @2:280/3"},
       Ticket({"From 2:280/1", "Pw "}), true, sent, {}, {}, {},
       {"   >> Processing FOO.ZIP in UTILS", kSeen2, "      !! Seen by 2:280/3"}},
      {"a file name that is a path", {"UTILS 12"}, Ticket({"File ../FOO.ZIP"}), true,
       {"FOO.BAD", "FOO.ZIP"}, {}, {}, {}, {"!! Bad ticket FOO.TIC: bad file name"}},
      {"an empty file name", {"!SECURE OFF", "UTILS 12"}, Ticket({"File "}), true,
       {"FOO.BAD", "FOO.ZIP"}, {}, {}, {}, {"!! Bad ticket FOO.TIC: bad file name"}},
      {"a refused ticket takes a free name", {"UTILS 12"}, Ticket({"Pw x"}), true,
       {"FOO.SEC", "FOO.ZIP", "FOO_1.SEC"}, {}, {}, {},
       {"!! Bad ticket FOO.TIC: wrong password from 2:280/2"},
       [](BbsFixture& bbs) { bbs.AddFile("FOO.SEC", "an earlier one"); }},
      {"an area FILES.RA does not list", {"UTILS 13 @2:280/3"}, Ticket(), true, both, {}, {}, {},
       {"!! No file area 13 for UTILS"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Bbs b;
    for (const std::string& line : row.setup) {
      if (line[0] == '!') {
        const size_t space = line.find(' ');
        b.bbs.SetDirective(line.substr(0, space), line.substr(space + 1));
      } else {
        b.bbs.AddEcho(line);
      }
    }
    b.bbs.AddTicket("FOO.TIC", row.ticket);
    if (row.withFile) b.bbs.AddFile("FOO.ZIP", kContents);
    if (row.prepare) row.prepare(b.bbs);
    b.bbs.WriteAll();
    b.Run();
    EXPECT_EQ(b.Inbound(), row.inbound);
    EXPECT_EQ(b.Link2(), row.link2);
    EXPECT_EQ(b.Link3(), row.link3);
    EXPECT_EQ(b.Area(), row.area);
    EXPECT_EQ(b.RunLog(), Expand(row.log, b.bbs));
    EXPECT_EQ(b.Recorded(), row.area.empty() ? Names{} : Names{"FOO.ZIP"});
    for (const Names* dir : {&row.link3, &row.area}) {
      if (!dir->empty()) {
        const std::string copy = dir == &row.area ? b.bbs.FileAreaDir(12) + "FOO.ZIP"
                                                  : b.bbs.HostPath("outbound/link2/FOO.ZIP");
        EXPECT_EQ(BbsFixture::ReadFile(copy), kContents);
      }
    }
  }
}

TEST(ProcessTicketTest, APassThroughTicketIsHeldReleasedAndFoundAllSeenNextRun) {
  Bbs b;
  b.bbs.AddEcho("UTILS @2:280/2 @2:280/3");
  b.bbs.AddTicket("FOO.TIC", Ticket());
  b.bbs.AddFile("FOO.ZIP", kContents);
  b.bbs.WriteAll();
  b.Run();
  EXPECT_EQ(b.Inbound(), (Names{"FOO.ZIP", kHeld}));
  EXPECT_EQ(b.Link3(), (Names{"FOO.ZIP", kHeld}));
  const std::string held = BbsFixture::ReadFile(b.bbs.InboundDir() + kHeld);
  EXPECT_NE(held.find("From 2:280/1\r\n"), std::string::npos);
  EXPECT_EQ(held.substr(held.size() - 5), "Pw \r\n");

  b.bbs.SetClock("2026-03-05 10:00:00");
  b.Run();
  EXPECT_EQ(b.RunLog(), (Names{"   >> Processing FOO.ZIP in UTILS", kSeen2,
                               "      !! Seen by 2:280/3"}));
  EXPECT_EQ(b.Link3(), (Names{"FOO.ZIP", kHeld}));  // nothing sent again
  EXPECT_EQ(b.Inbound(), (Names{"FOO.ZIP", "PE468000.TIC"}));
}

TEST(ProcessTicketTest, AReceivedFileThatIsItsOwnDestinationStays) {
  Bbs b;
  b.bbs.AddFileAreaRecord({14, "In place", b.bbs.SystemPath("inbound")});
  b.bbs.AddEcho("UTILS 14 @2:280/3");
  b.bbs.AddTicket("FOO.TIC", Ticket());
  b.bbs.AddFile("foo.zip", kContents);  // the ticket names it in another case
  b.bbs.SetDirective("!VERIFY", "ON");
  b.bbs.WriteAll();
  b.Run();
  EXPECT_EQ(b.Inbound(), (Names{"foo.zip"}));
  EXPECT_EQ(BbsFixture::ReadFile(b.bbs.InboundDir() + "foo.zip"), kContents);
  EXPECT_EQ(b.Link3(), (Names{"FOO.ZIP", kHeld}));
  const std::string header = BbsFixture::ReadFile(b.bbs.FileBaseDir() + "HDR/FDB14.HDR");
  ASSERT_EQ(header.size(), kFdbHeaderRecordSize);
  EXPECT_EQ(RecordName(header), "FOO.ZIP");
  EXPECT_EQ(header[13], 5);  // the size of the file
}

// Tickets beyond one batch, and two tickets of one file within a batch: the second finds the
// file gone, as it would had the first deleted it at once.
TEST(ProcessTicketTest, ManyTicketsAndTwoTicketsOfOneFile) {
  Bbs b;
  b.bbs.AddEcho("UTILS 12 @2:280/3");
  const int kTickets = kTicketsPerBatch + 6;
  for (int i = 0; i < kTickets; ++i) {
    const std::string file = "F" + std::to_string(1000 + i) + ".ZIP";
    b.bbs.AddTicket("T" + std::to_string(1000 + i) + ".TIC", Ticket({"File " + file, "Crc 0"}));
    b.bbs.AddFile(file, file);
  }
  b.bbs.AddTicket("T2000.TIC", Ticket({"File F1000.ZIP"}));
  b.bbs.WriteAll();
  b.Run();
  EXPECT_EQ(b.Inbound(), Names{"T2000.TIC"});
  EXPECT_EQ(b.Area().size(), static_cast<size_t>(kTickets));
  EXPECT_EQ(b.Recorded().size(), static_cast<size_t>(kTickets));
  EXPECT_EQ(b.Link3().size(), 2u * kTickets);  // the file and its ticket, numbered on
  EXPECT_EQ(b.Link3().back(), "PE" + std::to_string(464707 + kTickets - 1) + ".TIC");
  EXPECT_EQ(b.RunLog().back(), "File F1000.ZIP not found.");
}

// A run ended before each of its file-changing operations in turn, then a run to the end: no
// received file is ever lost, and the end is as if nothing had happened (the file in its area and
// recorded once, the link with its file and a ticket, the killed file gone).
TEST(ProcessTicketTest, ACrashAtAnyPointLosesNoReceivedFile) {
  auto build = [](Bbs& b) {
    b.bbs.AddEcho("UTILS 12 @2:280/3");
    b.bbs.AddEcho("GONE KILL");
    b.bbs.AddTicket("FOO.TIC", Ticket());
    b.bbs.AddFile("FOO.ZIP", kContents);
    b.bbs.AddTicket("BAR.TIC", Ticket({"Area GONE", "File BAR.ZIP"}));
    b.bbs.AddFile("BAR.ZIP", kContents);
    b.bbs.WriteAll();
  };
  long operations = 0;
  {
    Bbs b;
    build(b);
    const testdata::RunResult r = b.bbs.RunPelk({}, {{"DOS_FAULT", "count"}});
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(std::sscanf(r.err.c_str(), "dos: %ld", &operations), 1) << r.err;
    ASSERT_GT(operations, 10);
  }
  for (long n = 1; n <= operations; ++n) {
    SCOPED_TRACE("crash before operation " + std::to_string(n));
    Bbs b;
    build(b);
    const testdata::RunResult crashed =
        b.bbs.RunPelk({}, {{"DOS_FAULT", "crash=" + std::to_string(n)}});
    ASSERT_EQ(crashed.exitCode, 99);
    const Names inbound = b.Inbound();
    const bool received = std::find(inbound.begin(), inbound.end(), "FOO.ZIP") != inbound.end();
    const bool ticket = std::find(inbound.begin(), inbound.end(), "FOO.TIC") != inbound.end();
    const Names recorded = b.Recorded();
    const bool imported = b.Area() == Names{"FOO.ZIP"} &&
                          BbsFixture::ReadFile(b.bbs.FileAreaDir(12) + "FOO.ZIP") == kContents &&
                          recorded == Names{"FOO.ZIP"};
    EXPECT_TRUE((received && ticket) || imported);
    if (received) {
      EXPECT_EQ(BbsFixture::ReadFile(b.bbs.InboundDir() + "FOO.ZIP"), kContents);
    }

    b.Run();
    EXPECT_EQ(b.Area(), Names{"FOO.ZIP"});
    EXPECT_EQ(b.Recorded(), Names{"FOO.ZIP"});
    const Names link = b.Link3();
    ASSERT_GE(link.size(), 2u);
    EXPECT_EQ(link.front(), "FOO.ZIP");
    EXPECT_EQ(BbsFixture::ReadFile(b.bbs.HostPath("outbound/link2/FOO.ZIP")), kContents);
    // A crash between deleting a file and its ticket leaves the ticket, logged as not found.
    for (const std::string& name : b.Inbound()) {
      EXPECT_TRUE(name == "FOO.TIC" || name == "BAR.TIC") << name;
    }
  }
}

}  // namespace
}  // namespace pelk
