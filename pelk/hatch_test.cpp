// End to end: `pelk hatch` on a small BBS, what it sends and records, what it refuses without
// changing anything, and a crash or failure at each of its steps followed by the same command.
#include "pelk/hatch.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dos/fsops.h"
#include "dos/temporary_files.h"
#include "ra/file_base_record.h"
#include "testdata/fault_plans.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using testdata::RunResult;
using Names = std::vector<std::string>;

constexpr const char* kContents = "hello";  // CRC-32 3610A686
constexpr long kFileDate = 1772000000;      // NEW.ZIP's modification time, UTC
constexpr const char* kTicket = "PE464707.TIC";  // the clock's ticket number
constexpr int kUsageExit = 2;

// A BBS with two links (2:280/2 "secret", 2:280/3 "pw3"), file area 12 and the echoes UTILS (in
// area 12, to both links), PASS (passed through to 2:280/3) and GONE (KILL); the file to hatch,
// upload/NEW.ZIP, lies outside the inbound.
class HatchBbs {
 public:
  HatchBbs() {
    link2_ = bbs.AddLink("2:280/2", "secret", "Jan Two");
    link3_ = bbs.AddLink("2:280/3", "pw3", "Jim Three");
    bbs.AddFileArea(12);
    for (const char* kind : {"IDX", "HDR", "TXT"}) (void)dos::MakeDir(bbs.FileBaseDir() + kind);
    bbs.AddEcho("UTILS 12 @2:280/2 @2:280/3");
    bbs.AddEcho("PASS 0 @2:280/3");
    bbs.AddEcho("GONE KILL @2:280/3");
  }
  void Write() {
    bbs.WriteAll();
    (void)dos::MakeDir(bbs.HostPath("upload"));
    WriteUpload("NEW.ZIP", kContents);
  }
  void WriteUpload(const std::string& name, const std::string& contents) const {
    const std::string path = bbs.HostPath("upload/" + name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
    const utimbuf times{kFileDate, kFileDate};
    utime(path.c_str(), &times);
  }
  // With TZ empty the local time is UTC, and Path lines carry no offset.
  RunResult Hatch(const Names& args, const std::string& fault = "") const {
    Names all = {"hatch"};
    all.insert(all.end(), args.begin(), args.end());
    testdata::EnvChanges env = {{"TZ", ""}};
    if (!fault.empty()) env["DOS_FAULT"] = fault;
    return bbs.RunPelk(all, env);
  }
  Names Inbound() const { return BbsFixture::List(bbs.InboundDir()); }
  Names Link2() const { return BbsFixture::List(link2_); }
  Names Link3() const { return BbsFixture::List(link3_); }
  Names Area() const { return BbsFixture::List(bbs.FileAreaDir(12)); }
  Names Netmail() const { return BbsFixture::List(bbs.NetmailDir()); }
  Names Recorded() const {
    Names names;
    const std::string header = BbsFixture::ReadFile(bbs.FileBaseDir() + "HDR/FDB12.HDR");
    for (size_t at = 0; at + ra::kFdbHeaderRecordSize <= header.size();
         at += ra::kFdbHeaderRecordSize) {
      names.push_back(ra::RecordName(header.substr(at, ra::kFdbHeaderRecordSize)));
    }
    return names;
  }
  std::string Upload() const { return BbsFixture::ReadFile(bbs.HostPath("upload/NEW.ZIP")); }

  BbsFixture bbs;
  std::string link2_, link3_;
};

const Names kHatchNew = {"upload/NEW.ZIP", "UTILS", "--desc", "A new file"};

TEST(HatchTest, TheFileGoesIntoItsAreaAndToEveryLinkWithATicketOfOurs) {
  HatchBbs b;
  b.Write();
  const RunResult r = b.Hatch(kHatchNew);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(b.Upload(), kContents);  // FILE stays where it is
  EXPECT_EQ(b.Inbound(), Names{});
  EXPECT_EQ(b.Area(), Names{"NEW.ZIP"});
  EXPECT_EQ(b.Recorded(), Names{"NEW.ZIP"});
  EXPECT_EQ(b.Link2(), (Names{"NEW.ZIP", kTicket}));
  EXPECT_EQ(b.Link3(), (Names{"NEW.ZIP", kTicket}));
  EXPECT_EQ(b.Netmail().size(), 4u);  // an attach for each file and ticket
  EXPECT_EQ(BbsFixture::ReadFile(b.link3_ + kTicket),
            "Area UTILS\r\n"
            "Origin 2:280/1\r\n"
            "From 2:280/1\r\n"
            "File NEW.ZIP\r\n"
            "Desc A new file\r\n"
            "Crc 3610a686\r\n"
            "Created by Pelk 2.0\r\n"
            "Path 2:280/1 1772701506 Thu Mar 05 09:05:07 2026\r\n"
            "Seenby 2:280/1\r\n"
            "Seenby 2:280/2\r\n"
            "Seenby 2:280/3\r\n"
            "Pw pw3\r\n"
            "Size 5\r\n"
            "Date 1772000000\r\n");
  const Names log = b.bbs.LogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1].substr(16), "Hatching NEW.ZIP into UTILS (from " + b.bbs.Root() +
                                   "upload/NEW.ZIP)");
}

// With !BSO the links' flow files ask for the copy and the ticket, as for a received ticket.
TEST(HatchTest, WithBsoTheLinksFlowFilesAskForTheFileAndItsTicket) {
  HatchBbs b;
  b.bbs.SetDirective("!BSO", b.bbs.SystemPath("bso"));
  (void)dos::MakeDir(b.bbs.HostPath("bso"));
  b.Write();
  const RunResult r = b.Hatch(kHatchNew);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(b.Netmail(), Names{});
  for (const auto& [flow, folder] : {std::pair{"bso/01180002.hlo", b.link2_},
                                     std::pair{"bso/01180003.hlo", b.link3_}}) {
    EXPECT_EQ(BbsFixture::ReadFile(b.bbs.HostPath(flow)),
              "^" + folder + "NEW.ZIP\n^" + folder + kTicket + "\n");
  }
}

// The same outcome as a ticket received for the echo: a pass-through echo keeps the file in the
// inbound with a held ticket (numbered past the staged ticket it replaces), released for the
// next run; with !SECURE OFF nothing changes.
TEST(HatchTest, APassThroughEchoHoldsItsFileAsForAReceivedTicket) {
  for (const char* secure : {"ON", "OFF"}) {
    SCOPED_TRACE(secure);
    HatchBbs b;
    b.bbs.SetDirective("!SECURE", secure);
    b.Write();
    const RunResult r = b.Hatch({"upload/NEW.ZIP", "PASS", "--replaces", "OLD.ZIP"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(b.Inbound(), (Names{"NEW.ZIP", "PE464708.TIC"}));
    EXPECT_EQ(b.Link3(), (Names{"NEW.ZIP", kTicket}));
    EXPECT_EQ(b.Link2(), Names{});
    const std::string sent = BbsFixture::ReadFile(b.link3_ + kTicket);
    EXPECT_NE(sent.find("\r\nReplaces OLD.ZIP\r\nDesc No description available\r\n"),
              std::string::npos)
        << sent;
    // The next run finds the held ticket its own and sends the file to nobody again.
    ASSERT_EQ(b.bbs.RunPelk().exitCode, 0);
    EXPECT_EQ(b.Link3(), (Names{"NEW.ZIP", kTicket}));
  }
}

// Each is refused with one line and exit 65, the BBS as it was: no copy, ticket or record.
TEST(HatchTest, ARefusedHatchChangesNothing) {
  struct Case {
    Names args;
    std::string reason;
    std::function<void(HatchBbs&)> prepare = nullptr;
  };
  const Case cases[] = {
      {{"upload/NEW.ZIP", "NOSUCH"}, "no file echo NOSUCH in PELK.CFG"},
      {{"upload/NEW.ZIP", "GONE"}, "the file echo GONE is a KILL echo"},
      {{"upload/MISSING.ZIP", "UTILS"}, "no file upload/MISSING.ZIP to read"},
      {{"upload", "UTILS"}, "no file upload to read"},
      {{"upload/LONGFILENAME.ZIP", "UTILS"}, "is longer than the 12 characters",
       [](HatchBbs& b) { b.WriteUpload("LONGFILENAME.ZIP", kContents); }},
      {{"upload/BAD\tNAME", "PASS"}, "bad file name",
       [](HatchBbs& b) { b.WriteUpload("BAD\tNAME", kContents); }},
      {{"upload/NEW.ZIP", "UTILS", "--desc", "two\r\nlines"}, "holds a control character"},
      {{"upload/NEW.ZIP", "UTILS", "--desc", std::string(81, 'x')}, "longer than the 80"},
      {{"upload/NEW.ZIP", "UTILS", "--replaces", "../X"}, "--replaces ../X is no file name"},
      {{"inbound/OWN.ZIP", "UTILS"}, "lies in the inbound",
       [](HatchBbs& b) { b.bbs.AddFile("OWN.ZIP", kContents); }},
      {{"upload/NEW.ZIP", "UTILS"}, "a file NEW.ZIP waits in the inbound already",
       [](HatchBbs& b) { b.bbs.AddFile("NEW.ZIP", "other bytes"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    HatchBbs b;
    b.Write();
    if (c.prepare) c.prepare(b);
    const Names inbound = b.Inbound();
    const RunResult r = b.Hatch(c.args);
    EXPECT_EQ(r.exitCode, kExitHatchRefused) << r.err;
    EXPECT_TRUE(r.err.starts_with("pelk: hatch refused: ")) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(b.Inbound(), inbound);
    EXPECT_EQ(b.Link2(), Names{});
    EXPECT_EQ(b.Link3(), Names{});
    EXPECT_EQ(b.Area(), Names{});
    EXPECT_FALSE(BbsFixture::Exists(b.bbs.HostPath("PELK.HAT")));
    EXPECT_EQ(b.Upload(), kContents);
  }
  HatchBbs b;
  b.Write();
  for (const Names& args : {Names{"upload/NEW.ZIP"}, Names{"upload/NEW.ZIP", "UTILS", "--desc"},
                            Names{"upload/NEW.ZIP", "UTILS", "--area", "12"},
                            Names{"upload/NEW.ZIP", "UTILS", "PELK.CFG", "more"}}) {
    EXPECT_EQ(b.Hatch(args).exitCode, kUsageExit) << args.back();
  }
}

// The hatch just done, given again, is not done again: it cannot be told from a re-run after a
// crash, which must not send the file twice. Another description is another hatch.
TEST(HatchTest, TheSameHatchAgainIsNotDoneAnotherIs) {
  HatchBbs b;
  b.Write();
  ASSERT_EQ(b.Hatch(kHatchNew).exitCode, 0);
  const RunResult again = b.Hatch(kHatchNew);
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.err,
            "pelk: NEW.ZIP was hatched into UTILS already, by the last hatch (the same file, echo "
            "and description); it is not sent again\n");
  EXPECT_EQ(b.Link3().size(), 2u);
  const RunResult other = b.Hatch({"upload/NEW.ZIP", "UTILS", "--desc", "Sent again"});
  ASSERT_EQ(other.exitCode, 0) << other.err;
  EXPECT_EQ(b.Link3().size(), 3u);  // the copy written over, a second ticket
  EXPECT_EQ(b.Recorded(), (Names{"NEW.ZIP"}));
}

// The hatch ended before each of its file-changing operations in turn (also losing what it had
// not made durable), or stopped there by a full disk or an I/O error; then, as a sysop would, a
// run of pelk from cron or none, and the same command again: the file is in its area and
// recorded once, each link has it with one ticket and one attach each, nothing is left over.
TEST(HatchTest, ACrashOrFailureAtAnyStepThenTheSameCommandSendsTheFileOnce) {
  long operations = 0;
  {
    HatchBbs b;
    b.Write();
    const RunResult r = b.Hatch(kHatchNew, "count");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    operations = testdata::CountedOperations(r.err);
    ASSERT_GT(operations, 10) << r.err;
  }
  // Every plan, with and without a run of pelk between, on a few threads; each has its own BBS.
  std::vector<std::pair<std::string, bool>> points;
  for (const bool runBetween : {false, true}) {
    for (const std::string& plan : testdata::FaultPlans(operations)) {
      points.emplace_back(plan, runBetween);
    }
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      for (size_t at = next++; at < points.size(); at = next++) {
        const auto& [plan, runBetween] = points[at];
        SCOPED_TRACE(plan + (runBetween ? " then pelk" : ""));
        HatchBbs b;
        b.Write();
        (void)b.Hatch(kHatchNew, plan);
        EXPECT_EQ(b.Upload(), kContents);
        if (runBetween) {
          const RunResult between = b.bbs.RunPelk();
          EXPECT_EQ(between.exitCode, 0) << between.err;
        }
        const RunResult again = b.Hatch(kHatchNew);
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(b.Area(), Names{"NEW.ZIP"});
        EXPECT_EQ(b.Recorded(), Names{"NEW.ZIP"});
        EXPECT_EQ(b.Link2(), (Names{"NEW.ZIP", kTicket}));
        EXPECT_EQ(b.Link3(), (Names{"NEW.ZIP", kTicket}));
        EXPECT_EQ(b.Netmail().size(), 4u);
        EXPECT_EQ(b.Inbound(), Names{});
        EXPECT_EQ(b.Upload(), kContents);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
}

}  // namespace
}  // namespace pelk
