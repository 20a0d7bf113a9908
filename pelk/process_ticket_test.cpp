// End to end: tickets and files in an inbound, a run of pelk, and what it left behind.
#include "pelk/process_ticket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "dos/fsops.h"
#include "dos/temporary_files.h"
#include "ra/file_base_record.h"
#include "testdata/fault_plans.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using Names = std::vector<std::string>;

constexpr const char* kContents = "hello";     // CRC-32 3610a686
// The number comes from the clock, so this name holds only while the fixture starts at 09:05:07 on
// 5 March 2026.
constexpr const char* kHeld = "PE464707.TIC";  // the clock's ticket number, released at the end

// Builds the default ticket and puts each given line in place of the one with the same keyword,
// the text before the first space; a keyword not found is appended. "From" has no space, so find
// gives npos and the whole line is the keyword: it replaces "From 2:280/2" and leaves a ticket
// without a sender. "Pw " leaves an empty password.
Names Ticket(const Names& replaced = {}) {
  Names lines = {"Area UTILS",   "File FOO.ZIP",   "Crc 3610A686", "Desc Greeting",
                 "From 2:280/2", "Seenby 2:280/2", "Pw secret"};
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
    for (const char* kind : {"IDX", "HDR", "TXT"}) (void)dos::MakeDir(bbs.FileBaseDir() + kind);
  }
  Names Inbound() const { return BbsFixture::List(bbs.InboundDir()); }
  Names Link2() const { return BbsFixture::List(link2_); }
  Names Link3() const { return BbsFixture::List(link3_); }
  Names Area() const { return BbsFixture::List(bbs.FileAreaDir(12)); }
  // The log of the last run, without the date prefixes, "Pelk fired up.", the Done line and the
  // blank line.
  Names RunLog() const {
    Names texts;
    for (const std::string& line : bbs.LogLines()) {
      if (line.empty()) continue;
      const std::string text = line.substr(16);
      if (text.starts_with("Done: ")) continue;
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
    for (size_t at = 0; at + ra::kFdbHeaderRecordSize <= header.size();
         at += ra::kFdbHeaderRecordSize) {
      names.push_back(ra::RecordName(header.substr(at, ra::kFdbHeaderRecordSize)));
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

// One ticket FOO.TIC for FOO.ZIP ("hello"), the configuration lines of the row, one run; then
// the names left in the inbound, the two links' outbounds and area 12, and the log.
struct Row {
  // The rows use designated initializers, which C++ requires in declaration order, so moving a
  // field here breaks rows that set it. The listings default to empty: a row names just the
  // folders that hold something afterwards.
  const char* what;
  Names setup = {};  // directives ("!CRC ON") and area lines
  Names ticket = Ticket();
  bool withFile = true;
  Names inbound = {};
  // No row sets this. The default ticket carries Seenby 2:280/2, so that link is passed over
  // wherever an echo lists it.
  Names link2 = {};
  Names link3 = {};
  Names area = {};
  Names log = {};
  // Called after the ticket and its file are added and before WriteAll. The free-name row uses it
  // to put an earlier FOO.SEC in the way.
  std::function<void(BbsFixture&)> prepare = nullptr;
};

// "{AREA}" stands for area 12's folder; "{CREATED}" for the log lines of a new file database.
Names Expand(const Names& lines, const BbsFixture& bbs) {
  // "{CREATED}" has to be the whole line and grows into three; "{AREA}" may stand anywhere but is
  // replaced once per line. Lines are taken by copy because the replacement changes them.
  Names expanded;
  for (std::string line : lines) {
    if (line == "{CREATED}") {
      // The order matters, as the log is compared line by line: index, header, then text.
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
const char* const kCreated = "{CREATED}";

TEST(ProcessTicketTest, OutcomeOfEveryKindOfEchoAndSetting) {
  const Names both = {"FOO.TIC", "FOO.ZIP"};
  const Names sent = {"FOO.ZIP", kHeld};
  const Names imported = {"FOO.ZIP"};
  const std::string processing = "   >> Processing FOO.ZIP in UTILS";
  const std::string undefined =
      "FOO.ZIP uses undefined area UTILS (add a line for UTILS to PELK.CFG)";
  const std::vector<Row> rows = {
      {.what = "no echo", .inbound = both, .log = {undefined}},
      {.what = "no echo, !UNKNOWN KILL",
       .setup = {"!UNKNOWN KILL"},
       .log = {"FOO.ZIP uses undefined area UTILS (add a line for UTILS to PELK.CFG; deleted, as "
               "!UNKNOWN KILL says)"}},
      {.what = "KILL without links",
       .setup = {"UTILS KILL"},
       .log = {"Killing unwanted file FOO.ZIP (UTILS)"}},
      {.what = "KILL with links forwards, then deletes",
       .setup = {"UTILS kill @2:280/2 @2:280/3"},
       .link3 = sent,
       .log = {processing, kSeen2, kSent3}},
      {.what = "no number, no links", .setup = {"UTILS"}, .inbound = both, .log = {undefined}},
      {.what = "pass-through is forwarded and held",
       .setup = {"UTILS @2:280/3"},
       .inbound = sent,
       .link3 = sent,
       .log = {processing, kSent3}},
      {.what = "pass-through with !UNKNOWN KILL",
       .setup = {"!UNKNOWN KILL", "UTILS @2:280/3"},
       .link3 = sent,
       .log = {processing, kSent3}},
      {.what = "numbered: forwarded and imported",
       .setup = {"UTILS 12 @2:280/2 @2:280/3"},
       .link3 = sent,
       .area = imported,
       .log = {processing, kSeen2, kSent3, kCopying, kCreated}},
      {.what = "numbered without links",
       .setup = {"UTILS 12"},
       .area = imported,
       .log = {processing, kCopying, kCreated}},
      {.what = "a link slot without !LINK is skipped silently",
       .setup = {"UTILS 12 @2:280/9 @2:280/3"},
       .link3 = sent,
       .area = imported,
       .log = {processing, kSent3, kCopying, kCreated}},
      {.what = "the tag is a pattern",
       .setup = {"UTI* 12"},
       .area = imported,
       .log = {processing, kCopying, kCreated}},
      {.what = "!CRC and !VERIFY with the right CRC",
       .setup = {"!CRC ON", "!VERIFY ON", "UTILS 12 @2:280/3"},
       .link3 = sent,
       .area = imported,
       .log = {processing, kSent3, kCopying, kCreated}},
      {.what = "!CRC with a wrong CRC sends nothing",
       .setup = {"!CRC ON", "UTILS 12 @2:280/3"},
       .ticket = Ticket({"Crc 3610A687"}),
       .inbound = both,
       .log = {processing,
               "      !! File failed CRC check (FOO.TIC: FOO.ZIP is 3610A686, the ticket says "
               "3610A687)"}},
      {.what = "a wrong CRC without !CRC or !VERIFY goes through",
       .setup = {"UTILS 12"},
       .ticket = Ticket({"Crc 0"}),
       .area = imported,
       .log = {processing, kCopying, kCreated}},
      {.what = "!VERIFY finds the copy unlike the ticket: both stay, nothing is recorded",
       .setup = {"!VERIFY ON", "UTILS 12 @2:280/3"},
       .ticket = Ticket({"Crc 3610A687"}),
       .inbound = both,
       .link3 = sent,
       .area = {"FOO.ZIP"},
       .log = {processing, kSent3, kCopying,
               "!! Copy failed, destination file corrupted. (FOO.TIC: {AREA}FOO.ZIP is 3610A686, "
               "the ticket says 3610A687; FOO.TIC waits)"}},
      {.what = "file missing",
       .setup = {"UTILS 12"},
       .withFile = false,
       .inbound = {"FOO.TIC"},
       .log = {"File FOO.ZIP not found. (FOO.TIC waits for it)"}},
      {.what = "file missing, !ORPHAN KILL",
       .setup = {"!ORPHAN KILL", "UTILS 12"},
       .withFile = false,
       .log = {"File FOO.ZIP not found. (FOO.TIC is deleted, as !ORPHAN KILL says)"}},
      {.what = "!ORPHAN with another value",
       .setup = {"!ORPHAN kill", "UTILS 12"},
       .withFile = false,
       .inbound = {"FOO.TIC"},
       .log = {"!! PELK.CFG line 5: !ORPHAN kill is not KILL (ignored)",
               "File FOO.ZIP not found. (FOO.TIC waits for it)"}},
      {.what = "no From line",
       .setup = {"UTILS 12 @2:280/3"},
       .ticket = Ticket({"From"}),
       .inbound = {"FOO.SEC", "FOO.ZIP"},
       .log = {"!! Bad ticket FOO.TIC: no sender (set aside as FOO.SEC; a ticket names its sender "
               "on a From line)"}},
      {.what = "a sender that is no link",
       .setup = {"UTILS 12 @2:280/3"},
       .ticket = Ticket({"From 2:280/7"}),
       .inbound = {"FOO.SEC", "FOO.ZIP"},
       .log = {"!! Bad ticket FOO.TIC: sender 2:280/7 is not a link (set aside as FOO.SEC; a !LINK "
               "line for 2:280/7 in PELK.CFG makes it one)"}},
      {.what = "a wrong password",
       .setup = {"UTILS 12 @2:280/3"},
       .ticket = Ticket({"Pw secrets"}),
       .inbound = {"FOO.SEC", "FOO.ZIP"},
       .log = {"!! Bad ticket FOO.TIC: wrong password from 2:280/2 (set aside as FOO.SEC; its Pw "
               "line is not the password of the !LINK line for 2:280/2)"}},
      {.what = "the password in another case",
       .setup = {"UTILS 12"},
       .ticket = Ticket({"Pw SECRET"}),
       .area = imported,
       .log = {processing, kCopying, kCreated}},
      {.what = "!SECURE OFF takes any sender",
       .setup = {"!SECURE OFF", "UTILS 12"},
       .ticket = Ticket({"From 2:280/7"}),
       .area = imported,
       .log = {processing, kCopying, kCreated}},
      {.what = "our own address outside a pass-through echo",
       .setup = {"UTILS 12 @2:280/3"},
       .ticket = Ticket({"From 2:280/1"}),
       .inbound = {"FOO.SEC", "FOO.ZIP"},
       .log = {"!! Bad ticket FOO.TIC: sender 2:280/1 is not a link (set aside as FOO.SEC; a !LINK "
               "line for 2:280/1 in PELK.CFG makes it one)"}},
      {.what = "our own held ticket sends nothing and is held again",
       .setup = {"UTILS @2:280/2 @2:280/3"},
       .ticket = Ticket({"From 2:280/1", "Pw ", "Path 2:280/2 1 x", "Path 2:280/1 2 y"}),
       .inbound = sent,
       .log = {processing, kSeen2, "      !! Seen by 2:280/3"}},
      // It would be sent to nobody and held again on every run, its file kept for good.
      {.what = "a ticket from our own address that pelk did not hold is set aside",
       .setup = {"UTILS @2:280/2 @2:280/3"},
       .ticket = Ticket({"From 2:280/1", "Pw "}),
       .inbound = {"FOO.SEC", "FOO.ZIP"},
       .log = {"!! Bad ticket FOO.TIC: sender 2:280/1 is this system, but the ticket is not one "
               "pelk held (set aside as FOO.SEC; pelk's own held tickets end with a Path line of "
               "2:280/1)"}},
      {.what = "so is one whose last Path line is another system's",
       .setup = {"UTILS @2:280/2 @2:280/3"},
       .ticket = Ticket({"From 2:280/1", "Path 2:280/1 1 x", "Path 2:280/2 2 y"}),
       .inbound = {"FOO.SEC", "FOO.ZIP"},
       .log = {"!! Bad ticket FOO.TIC: sender 2:280/1 is this system, but the ticket is not one "
               "pelk held (set aside as FOO.SEC; pelk's own held tickets end with a Path line of "
               "2:280/1)"}},
      {.what = "a file name that is a path",
       .setup = {"UTILS 12"},
       .ticket = Ticket({"File ../FOO.ZIP"}),
       .inbound = {"FOO.BAD", "FOO.ZIP"},
       .log = {"!! Bad ticket FOO.TIC: bad file name (set aside as FOO.BAD)"}},
      {.what = "an empty file name",
       .setup = {"!SECURE OFF", "UTILS 12"},
       .ticket = Ticket({"File "}),
       .inbound = {"FOO.BAD", "FOO.ZIP"},
       .log = {"!! Bad ticket FOO.TIC: bad file name (set aside as FOO.BAD)"}},
      {.what = "a refused ticket takes a free name",
       .setup = {"UTILS 12"},
       .ticket = Ticket({"Pw x"}),
       .inbound = {"FOO.SEC", "FOO.ZIP", "FOO_1.SEC"},
       .log = {"!! Bad ticket FOO.TIC: wrong password from 2:280/2 (set aside as FOO_1.SEC; its "
               "Pw line is not the password of the !LINK line for 2:280/2)"},
       .prepare = [](BbsFixture& bbs) { bbs.AddFile("FOO.SEC", "an earlier one"); }},
      {.what = "an area FILES.RA does not list",
       .setup = {"UTILS 13 @2:280/3"},
       .inbound = both,
       .log = {"!! No file area 13 for UTILS (FOO.TIC waits; add file area 13 to FILES.RA, or "
               "change the area number of UTILS in PELK.CFG)"}},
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
    const bool verified = row.log.back().rfind("!! Copy failed", 0) != 0;
    EXPECT_EQ(b.Recorded(), row.area.empty() || !verified ? Names{} : Names{"FOO.ZIP"});
    for (const Names* dir : {&row.link3, &row.area}) {
      if (!dir->empty()) {
        const std::string copy = dir == &row.area ? b.bbs.FileAreaDir(12) + "FOO.ZIP"
                                                  : b.bbs.HostPath("outbound/link2/FOO.ZIP");
        EXPECT_EQ(BbsFixture::ReadFile(copy), kContents);
      }
    }
  }
}

// Names longer than 8.3 go wherever a name is only a file's name; RA's file database holds 12
// characters, so a longer name is refused for an RA area, the ticket set aside.
TEST(ProcessTicketTest, LongFileNames) {
  const std::string name = "THISISALONGNAME.ZIP";
  const std::string longer = std::string(130, 'n') + ".tar.gz";  // past the ticket's 128 too
  struct LongRow {
    const char* what;
    const char* echo;
    std::string file;
    Names inbound, link3;
    Names log;
  };
  const std::string processing = "   >> Processing " + name + " in UTILS";
  const std::vector<LongRow> rows = {
      {"pass-through: forwarded and held under the whole name", "UTILS @2:280/3", name,
       {kHeld, name}, {kHeld, name}, {processing, kSent3}},
      {"a name longer than a ticket line", "UTILS @2:280/3", longer, {kHeld, longer},
       {kHeld, longer}, {"   >> Processing " + longer + " in UTILS", kSent3}},
      {"KILL with links: forwarded, then deleted", "UTILS KILL @2:280/3", name, {},
       {kHeld, name}, {processing, kSent3}},
      {"an RA area: refused before anything is sent", "UTILS 12 @2:280/3", name,
       {"FOO.BAD", name}, {},
       {"!! Bad ticket FOO.TIC: file name THISISALONGNAME.ZIP is longer than the 12 characters "
        "RA's file database holds (set aside as FOO.BAD)"}},
      {"an RA area, a name that is a path: a bad name first", "UTILS 12", "../" + name,
       {"FOO.BAD"}, {}, {"!! Bad ticket FOO.TIC: bad file name (set aside as FOO.BAD)"}},
      {"a name no file system holds", "UTILS @2:280/3", std::string(256, 'n'), {"FOO.BAD"}, {},
       {"!! Bad ticket FOO.TIC: file name longer than the 255 characters a file system holds "
        "(set aside as FOO.BAD)"}},
  };
  for (const LongRow& row : rows) {
    SCOPED_TRACE(row.what);
    Bbs b;
    b.bbs.AddEcho(row.echo);
    b.bbs.AddTicket("FOO.TIC", Ticket({"File " + row.file}));
    if (row.file.size() <= 255 && row.file.find('/') == std::string::npos) {
      b.bbs.AddFile(row.file, kContents);
    }
    b.bbs.WriteAll();
    b.Run();
    EXPECT_EQ(b.Inbound(), row.inbound);
    EXPECT_EQ(b.Link3(), row.link3);
    EXPECT_EQ(b.Area(), Names{});
    EXPECT_EQ(b.RunLog(), row.log);
    if (row.link3.empty()) continue;
    EXPECT_EQ(BbsFixture::ReadFile(b.bbs.HostPath("outbound/link2/") + row.file), kContents);
    const std::string ticket = BbsFixture::ReadFile(b.bbs.HostPath("outbound/link2/") + kHeld);
    EXPECT_NE(ticket.find("\r\nFile " + row.file + "\r\n"), std::string::npos) << ticket;
    EXPECT_EQ(ticket.find("Replaces"), std::string::npos) << ticket;
  }
}

// The run's last line counts what became of its tickets: one imported and forwarded, one only
// forwarded, one refused, one whose file is missing and one whose CRC is wrong (both kept).
TEST(ProcessTicketTest, TheDoneLineCountsEachOutcome) {
  const std::regex seconds(R"(, [0-9]+\.[0-9] s$)");
  const auto doneLine = [&](const BbsFixture& bbs) {
    const Names lines = bbs.LogLines();
    EXPECT_EQ(lines.back(), "");  // a blank line between runs
    return std::regex_replace(lines[lines.size() - 2].substr(16), seconds, ", S s");
  };
  Bbs b;
  b.bbs.AddEcho("!CRC ON");
  b.bbs.AddEcho("UTILS 12 @2:280/3");
  b.bbs.AddEcho("PASS @2:280/3");
  b.bbs.AddFile("FOO.ZIP", kContents);
  b.bbs.AddTicket("A.TIC", Ticket());
  b.bbs.AddFile("BAR.ZIP", kContents);
  b.bbs.AddTicket("B.TIC", Ticket({"Area PASS", "File BAR.ZIP"}));
  b.bbs.AddTicket("C.TIC", Ticket({"File BAZ.ZIP", "Pw wrong"}));
  b.bbs.AddTicket("D.TIC", Ticket({"File GONE.ZIP"}));
  b.bbs.AddFile("BAD.ZIP", kContents);
  b.bbs.AddTicket("E.TIC", Ticket({"File BAD.ZIP", "Crc 0"}));
  b.bbs.WriteAll();
  b.Run();
  EXPECT_EQ(doneLine(b.bbs),
            "Done: 5 tickets read, 1 imported, 2 forwarded, 1 refused, 2 kept, S s");

  Bbs one;
  one.bbs.AddEcho("UTILS 12");
  one.bbs.AddFile("FOO.ZIP", kContents);
  one.bbs.AddTicket("A.TIC", Ticket());
  one.bbs.WriteAll();
  one.Run();
  EXPECT_EQ(doneLine(one.bbs),
            "Done: 1 ticket read, 1 imported, 0 forwarded, 0 refused, 0 kept, S s");
}

TEST(ProcessTicketTest, APassThroughTicketIsHeldReleasedAndFoundAllSeenNextRun) {
  // The first run sends to 2:280/3 alone, since the ticket already lists 2:280/2 as seen, and
  // writes a held ticket into the inbound in place of FOO.TIC.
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
  // Five characters: P, w, a space, CR and LF. ProcessTicket passes an empty password for a held
  // ticket, so nothing follows the space.
  EXPECT_EQ(held.substr(held.size() - 5), "Pw \r\n");

  // 54 min 53 s after the first run, so the ticket this run writes can be told from the one it
  // replaces: 464707 + 3293 = 468000.
  b.bbs.SetClock("2026-03-05 10:00:00");
  b.Run();
  // Both links are logged as seen because our own held ticket makes ForwardToLinks run with
  // allSeen set.
  EXPECT_EQ(b.RunLog(),
            (Names{"   >> Processing FOO.ZIP in UTILS", kSeen2, "      !! Seen by 2:280/3"}));
  EXPECT_EQ(b.Link3(), (Names{"FOO.ZIP", kHeld}));  // nothing sent again
  // Just the old ticket is queued for deletion; the file stays and a new held ticket takes over.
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
  ASSERT_EQ(header.size(), ra::kFdbHeaderRecordSize);
  EXPECT_EQ(ra::RecordName(header), "FOO.ZIP");
  EXPECT_EQ(header[13], 5);  // the size of the file
}

// The ticket a run writes for a link, with the clock fixed and TZ set.
// !SHARECOPIES: a link's copy is the area's file under a second name, never a file of its own;
// the area's file is replaced by a new file, so what a link was given stays as it was. Off, each
// destination gets a file of its own.
TEST(ProcessTicketTest, SharedCopiesAreTheAreasFileAndAReplacementIsANewFile) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "copies");
    Bbs b;
    if (shared) b.bbs.SetDirective("!SHARECOPIES", "ON");
    b.bbs.AddEcho("UTILS 12 @2:280/2 @2:280/3");
    b.bbs.AddTicket("FOO.TIC", Ticket());
    b.bbs.AddFile("FOO.ZIP", kContents);
    b.bbs.WriteAll();
    b.Run();
    const std::string area = b.bbs.FileAreaDir(12) + "FOO.ZIP";
    const std::string link = b.bbs.HostPath("outbound/link2/FOO.ZIP");
    EXPECT_EQ(BbsFixture::ReadFile(link), kContents);
    EXPECT_EQ(std::filesystem::equivalent(area, link), shared);
    EXPECT_EQ(b.Recorded(), Names{"FOO.ZIP"});

    // The file again with other bytes, for the area alone; link 2's pending copy keeps its own.
    b.bbs.AddEcho("OTHER 12 @2:280/2");
    b.bbs.AddTicket("FOO.TIC", Ticket({"Area OTHER", "Crc 00000000"}));
    b.bbs.AddFile("FOO.ZIP", "a new hello");
    b.bbs.WriteAll();
    b.Run();
    EXPECT_EQ(BbsFixture::ReadFile(area), "a new hello");
    EXPECT_EQ(BbsFixture::ReadFile(link), kContents);
    EXPECT_EQ(b.Area(), Names{"FOO.ZIP"});
  }
}

// The copies of a file are written at once; one that cannot be written stops the run at its
// ticket with none of them kept, whichever copy failed and whatever the threads' timing, and the
// next run does the ticket whole.
TEST(ProcessTicketTest, AFailedCopyStopsTheRunWithNoCopyKept) {
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    Bbs b;
    b.bbs.AddEcho("UTILS 12 @2:280/2 @2:280/3");
    b.bbs.AddTicket("FOO.TIC", Ticket({"Seenby 2:280/9"}));
    b.bbs.AddFile("FOO.ZIP", kContents);
    b.bbs.WriteAll();
    const std::string outbound = b.bbs.HostPath("outbound/link2");  // 2:280/3's
    std::filesystem::remove_all(outbound);
    std::ofstream(outbound) << "a file where the outbound should be";
    const testdata::RunResult stopped = b.bbs.RunPelk({}, {{"PELK_THREADS", threads}});
    EXPECT_EQ(stopped.exitCode, 3) << stopped.err;  // path not found
    EXPECT_EQ(b.Inbound(), (Names{"FOO.TIC", "FOO.ZIP"}));
    EXPECT_EQ(b.Area(), Names{});
    EXPECT_EQ(b.Link2(), Names{});

    std::filesystem::remove(outbound);
    std::filesystem::create_directory(outbound);
    b.Run();
    EXPECT_EQ(b.Inbound(), Names{});
    EXPECT_EQ(b.Area(), Names{"FOO.ZIP"});
    EXPECT_EQ(b.Link2().front(), "FOO.ZIP");
    EXPECT_EQ(b.Link3().front(), "FOO.ZIP");
  }
}

// The ticket a run writes for a link, with the clock fixed and TZ set.
TEST(ProcessTicketTest, TheTicketForALinkByteForByte) {
  // The incoming ticket lists 2:280/2 as seen, so the ticket read back below is the one for
  // 2:280/3.
  Bbs b;
  b.bbs.AddEcho("UTILS 12 @2:280/2 @2:280/3");
  b.bbs.AddTicket("FOO.TIC", {"Area UTILS", "Origin 2:280/9", "From 2:280/2", "File FOO.ZIP",
                              "Desc Greeting", "Crc 3610A686", "Path 2:280/9 1772000000 x",
                              "Seenby 2:280/9", "Seenby 2:280/2", "Pw secret"});
  b.bbs.AddFile("FOO.ZIP", kContents);
  b.bbs.WriteAll();
  // 5 March falls before the last Sunday of March, where M3.5.0 starts summer time, so the new
  // Path line ends in UTC+0100.
  ASSERT_EQ(b.bbs.RunPelk({}, {{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}}).exitCode, 0);
  // From becomes our own address and the CRC turns to lower case. A Created line and our Path line
  // are added, the old Path line staying first. Our address and 2:280/3 join the Seenby lines,
  // while 2:280/2, listed already, is not repeated. The password is the receiving link's, not the
  // one that came in.
  EXPECT_EQ(BbsFixture::ReadFile(b.bbs.HostPath("outbound/link2/") + kHeld),
            "Area UTILS\r\n"
            "Origin 2:280/9\r\n"
            "From 2:280/1\r\n"
            "File FOO.ZIP\r\n"
            "Desc Greeting\r\n"
            "Crc 3610a686\r\n"
            "Created by Pelk 2.0\r\n"
            "Path 2:280/9 1772000000 x\r\n"
            "Path 2:280/1 1772701506 Thu Mar 05 09:05:07 2026 UTC+0100\r\n"
            "Seenby 2:280/9\r\n"
            "Seenby 2:280/2\r\n"
            "Seenby 2:280/1\r\n"
            "Seenby 2:280/3\r\n"
            "Pw pw3\r\n");
}

// Paths as a DOS system writes them (backslashes, drive C: mapped) go through the whole way.
TEST(ProcessTicketTest, DosPaths) {
  BbsFixture bbs(testdata::PathStyle::kDos);
  const std::string link = bbs.AddLink("2:280/3", "pw3", "Jim Three");
  bbs.AddFileArea(12);
  for (const char* kind : {"IDX", "HDR", "TXT"}) (void)dos::MakeDir(bbs.FileBaseDir() + kind);
  bbs.AddEcho("UTILS 12 @2:280/3");
  bbs.AddTicket("FOO.TIC", Ticket({"From 2:280/3", "Pw PW3"}));
  bbs.AddFile("FOO.ZIP", kContents);
  bbs.WriteAll();
  ASSERT_EQ(bbs.RunPelk().exitCode, 0);
  const Names log = bbs.LogLines();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[3].substr(16), "      Copying FOO.ZIP to C:\\FILES\\12\\");
  EXPECT_EQ(log[4].substr(16), "!! Created filebase file: C:\\RA\\FDB\\IDX\\FDB12.IDX");
  EXPECT_EQ(BbsFixture::List(bbs.InboundDir()), Names{});
  EXPECT_EQ(BbsFixture::List(bbs.FileAreaDir(12)), Names{"FOO.ZIP"});
  EXPECT_EQ(BbsFixture::List(link), (Names{"FOO.ZIP", kHeld}));
  EXPECT_EQ(BbsFixture::ReadFile(bbs.FileBaseDir() + "HDR/FDB12.HDR").size(),
            ra::kFdbHeaderRecordSize);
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
  EXPECT_EQ(b.RunLog().back(), "File F1000.ZIP not found. (T2000.TIC waits for it)");
}

// A run ended before each of its file-changing operations in turn (also losing what it had not
// made durable), or stopped there by a full disk or an I/O error, then a run to the end: no
// received file is ever lost, and the end is as if nothing had happened, exactly once (the file
// in its area and recorded once, in one report once, the link with its file, one ticket and one
// attach for each, the killed file gone).
TEST(ProcessTicketTest, ACrashOrFailureAtAnyPointLosesNoReceivedFile) {
  auto build = [](Bbs& b) {
    b.bbs.SetDirective("!TICKET", "5 Sysop");
    b.bbs.AddMsgArea(5, true);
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
    operations = testdata::CountedOperations(r.err);
    ASSERT_GT(operations, 10) << r.err;
  }
  for (const std::string& plan : testdata::FaultPlans(operations)) {
    SCOPED_TRACE(plan);
    Bbs b;
    build(b);
    const testdata::RunResult stopped = b.bbs.RunPelk({}, {{"DOS_FAULT", plan}});
    // A failure the run handles (a packed ticket it cannot delete) lets it go on to its end.
    if (plan.starts_with("crash=")) {
      ASSERT_NE(stopped.exitCode, 0);
    }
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
    ASSERT_EQ(link.size(), 2u);
    EXPECT_EQ(link.front(), "FOO.ZIP");
    EXPECT_EQ(BbsFixture::ReadFile(b.bbs.HostPath("outbound/link2/FOO.ZIP")), kContents);
    // One attach for the file, one for its ticket.
    EXPECT_EQ(BbsFixture::List(b.bbs.NetmailDir()), (Names{"1.msg", "2.msg"}));
    const testdata::RunResult reports =
        b.bbs.Run("msgtool", {"list", "J" + b.bbs.SystemPath("ra/jam/area5"), "--json"});
    const std::string block = "FOO.ZIP" + std::string(33, ' ') + "Area: UTILS";
    size_t listed = 0;
    for (size_t at = reports.out.find(block); at != std::string::npos;
         at = reports.out.find(block, at + 1)) {
      ++listed;
    }
    EXPECT_EQ(listed, 1u) << reports.out << reports.err;
    // A crash between deleting a killed file and its ticket leaves the ticket, logged as not
    // found; the journal finishes a forwarded one.
    for (const std::string& name : b.Inbound()) EXPECT_EQ(name, "BAR.TIC");
    // What the stopped run was writing is gone.
    for (const Names& folder : {link, b.Link2(), BbsFixture::List(b.bbs.NetmailDir())}) {
      for (const std::string& name : folder) {
        long pid = 0;
        EXPECT_FALSE(dos::ParseTemporaryName(name, pid)) << name;
      }
    }
  }
}

}  // namespace
}  // namespace pelk
