// End to end with !BSO: what pelk asks the mailer to send goes into the links' flow files under
// their busy flags, and nothing into the netmail folder.
#include "pelk/flow_sender.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dos/ended_process_id.h"
#include "dos/fsops.h"
#include "dos/scoped_env.h"
#include "pelk/pending_flow_lines.h"
#include "testdata/fault_plans.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using testdata::PathStyle;
using Names = std::vector<std::string>;

constexpr const char* kHeld = "PE464707.TIC";  // the clock's first ticket number
constexpr const char* kAlltics = "ALLTICS.005";

// Our system 2:280/1 with the sender 2:280/2, a node taking tickets singly (2:280/3), a point
// packing them (2:280/3.1, ZIP) and a node of zone 3; FOO.ZIP arrives for all of them.
class BsoSystem {
 public:
  explicit BsoSystem(PathStyle style = PathStyle::kUnix, const std::string& flavour = "")
      : bbs(style) {
    bbs.AddLink("2:280/2", "secret", "Jan Two");
    node_ = bbs.AddLink("2:280/3", "pw3", "Jim Three");
    point_ = bbs.AddLink("2:280/3.1", "pw31", "Pat Point", "ZIP");
    zone3_ = bbs.AddLink("3:633/1", "pw633", "Zed Three");
    bbs.AddFileArea(12);
    for (const char* kind : {"IDX", "HDR", "TXT"}) (void)dos::MakeDir(bbs.FileBaseDir() + kind);
    bbs.SetDirective("!BSO", bbs.SystemPath("bso") + flavour);
    std::filesystem::create_directories(bbs.HostPath("bso"));
    bbs.AddEcho("UTILS 12 @2:280/2 @2:280/3 @2:280/3.1 @3:633/1");
  }

  void Receive(const std::string& ticket = "FOO.TIC") {
    bbs.AddFile("FOO.ZIP", "hello");
    bbs.AddTicket(ticket, {"Area UTILS", "File FOO.ZIP", "Crc 3610A686", "Desc Greeting",
                           "From 2:280/2", "Seenby 2:280/2", "Pw secret"});
  }
  testdata::RunResult Run(const testdata::EnvChanges& env = {}) {
    bbs.WriteAll();
    return bbs.RunPelk({}, env);
  }
  std::string Flow(const std::string& relative) const {
    return BbsFixture::Exists(bbs.HostPath(relative)) ? BbsFixture::ReadFile(bbs.HostPath(relative))
                                                      : "(none)";
  }
  static std::string Lines(const Names& paths) {
    std::string text;
    for (const std::string& path : paths) text += "^" + path + "\n";
    return text;
  }
  // Every name under the outbound root, with its folder.
  Names BsoTree() const {
    Names names;
    const std::string root = bbs.HostPath("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string path = entry.path().string().substr(root.size());
      if (path.rfind("bso", 0) == 0) names.push_back(path);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  BbsFixture bbs;
  std::string node_, point_, zone3_;
};

class FlowFiles : public testing::TestWithParam<PathStyle> {};

TEST_P(FlowFiles, EveryFileToSendIsALineOfItsLinksFlowFile) {
  BsoSystem s(GetParam(), " crash");
  s.Receive();
  const testdata::RunResult r = s.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(BbsFixture::List(s.bbs.NetmailDir()), Names{});
  EXPECT_EQ(s.BsoTree(), (Names{"bso", "bso.003", "bso.003/02790001.clo", "bso/01180003.clo",
                                "bso/01180003.pnt", "bso/01180003.pnt/00000001.clo"}));
  EXPECT_EQ(s.Flow("bso/01180003.clo"), BsoSystem::Lines({s.node_ + "FOO.ZIP", s.node_ + kHeld}));
  EXPECT_EQ(s.Flow("bso.003/02790001.clo"),
            BsoSystem::Lines({s.zone3_ + "FOO.ZIP", s.zone3_ + kHeld}));
  // The point's ticket went into the day's archive.
  EXPECT_EQ(BbsFixture::List(s.point_), (Names{kAlltics, "FOO.ZIP"}));
  EXPECT_EQ(s.Flow("bso/01180003.pnt/00000001.clo"),
            BsoSystem::Lines({s.point_ + "FOO.ZIP", s.point_ + kAlltics}));
}

INSTANTIATE_TEST_SUITE_P(Styles, FlowFiles, testing::Values(PathStyle::kUnix, PathStyle::kDos),
                         [](const testing::TestParamInfo<PathStyle>& info) {
                           return info.param == PathStyle::kUnix ? "UnixPaths" : "DosPaths";
                         });

// The same file received again before the mailer sent the first: its copy is asked for once, the
// new ticket and the day's archive (to which the ticket was added) once each.
TEST(FlowFiles, AFileSentAgainIsAskedForOnce) {
  BsoSystem s;
  s.Receive();
  ASSERT_EQ(s.Run().exitCode, 0);
  s.Receive("AGAIN.TIC");
  s.bbs.SetClock("2026-03-05 10:00:00");
  ASSERT_EQ(s.Run().exitCode, 0);
  EXPECT_EQ(s.Flow("bso/01180003.hlo"), BsoSystem::Lines({s.node_ + "FOO.ZIP", s.node_ + kHeld,
                                                          s.node_ + "PE468000.TIC"}));
  EXPECT_EQ(s.Flow("bso/01180003.pnt/00000001.hlo"),
            BsoSystem::Lines({s.point_ + "FOO.ZIP", s.point_ + kAlltics}));
}

// A link the mailer keeps busy gets its lines on a later run, and a packing link its tickets
// packed then (the mailer may be sending the day's archive); the others get theirs now. A flag
// left by a process that ended keeps nobody out.
TEST(FlowFiles, ABusyLinkGetsItsLinesOnTheNextRun) {
  BsoSystem s;
  const std::string busy = s.bbs.HostPath("bso/01180003.bsy");
  const std::string busyPoint = s.bbs.HostPath("bso/01180003.pnt/00000001.bsy");
  const std::string stale = s.bbs.HostPath("bso.003/02790001.bsy");
  std::filesystem::create_directories(s.bbs.HostPath("bso.003"));
  std::filesystem::create_directories(s.bbs.HostPath("bso/01180003.pnt"));
  s.bbs.AddFile("../bso/01180003.bsy", std::to_string(getpid()) + "\n");
  s.bbs.AddFile("../bso/01180003.pnt/00000001.bsy", std::to_string(getpid()) + "\n");
  s.bbs.AddFile("../bso.003/02790001.bsy", std::to_string(dos::EndedProcessId()) + "\n");
  s.Receive();
  const testdata::RunResult first = s.Run({{"PELK_BUSY_WAIT", "0"}});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(s.Flow("bso/01180003.hlo"), "(none)");
  EXPECT_EQ(s.Flow("bso.003/02790001.hlo"),
            BsoSystem::Lines({s.zone3_ + "FOO.ZIP", s.zone3_ + kHeld}));
  EXPECT_FALSE(BbsFixture::Exists(stale));
  EXPECT_TRUE(BbsFixture::Exists(busy));
  EXPECT_EQ(BbsFixture::List(s.bbs.InboundDir()), Names{});
  // One line in the log when its ticket's lines are left, one when its tickets are left unpacked,
  // that one on standard error too.
  size_t logged = 0;
  for (const std::string& line : s.bbs.LogLines()) {
    if (line.find("!! 2:280/3 is busy (" + busy + ")") !=
        std::string::npos) {
      ++logged;
    }
  }
  EXPECT_EQ(logged, 2u);
  EXPECT_NE(first.err.find("pelk: 2:280/3 is busy"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("pelk: 2:280/3.1 is busy (" + busyPoint + "): its tickets wait in " +
                           s.point_ + " for the next run"),
            std::string::npos)
      << first.err;
  EXPECT_EQ(BbsFixture::List(s.point_), (Names{"FOO.ZIP", kHeld}));
  const std::vector<PendingFlowLine> pending =
      LoadPendingFlowLines(s.bbs.HostPath(kPendingFlowLinesName));
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].line, "^" + s.node_ + "FOO.ZIP");
  EXPECT_EQ(pending[1].line, "^" + s.node_ + kHeld);
  EXPECT_EQ(pending[2].line, "^" + s.point_ + "FOO.ZIP");

  std::filesystem::remove(busy);
  std::filesystem::remove(busyPoint);
  const testdata::RunResult next = s.Run();
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(s.Flow("bso/01180003.hlo"), BsoSystem::Lines({s.node_ + "FOO.ZIP", s.node_ + kHeld}));
  EXPECT_EQ(s.Flow("bso/01180003.pnt/00000001.hlo"),
            BsoSystem::Lines({s.point_ + "FOO.ZIP", s.point_ + kAlltics}));
  EXPECT_EQ(BbsFixture::List(s.point_), (Names{kAlltics, "FOO.ZIP"}));
  EXPECT_FALSE(BbsFixture::Exists(s.bbs.HostPath(kPendingFlowLinesName)));
  EXPECT_EQ(s.BsoTree(), (Names{"bso", "bso.003", "bso.003/02790001.hlo", "bso/01180003.hlo",
                                "bso/01180003.pnt", "bso/01180003.pnt/00000001.hlo"}));
}

// A file attach's subject holds 71 characters, a flow line the whole path.
TEST(FlowFiles, ALongOutboundPathStaysWhole) {
  BsoSystem s;
  const std::string folder = "outbound/" + std::string(60, 'x') + "/" + std::string(60, 'y') + "/";
  std::filesystem::create_directories(s.bbs.HostPath(folder));
  s.bbs.AddConfigLine("!LINK 2:280/5 pw5 " + s.bbs.SystemPath(folder) + " TIC Lee Long");
  s.bbs.AddEcho("LONG @2:280/2 @2:280/5");
  s.bbs.AddFile("LONG.ZIP", "long");
  s.bbs.AddTicket("LONG.TIC", {"Area LONG", "File LONG.ZIP", "From 2:280/2", "Pw secret"});
  ASSERT_EQ(s.Run().exitCode, 0);
  const std::string outbound = s.bbs.HostPath(folder);
  EXPECT_EQ(s.Flow("bso/01180005.hlo"),
            BsoSystem::Lines({outbound + "LONG.ZIP", outbound + kHeld}));
}

// A run ended before each of its file-changing operations in turn (also losing what it had not
// made durable), or stopped there by a full disk or an I/O error, then a run to the end: each
// link's flow file holds each of its files once, whole lines only, and no busy flag or owed line
// is left.
TEST(FlowFiles, ACrashOrFailureAtAnyPointLeavesEveryFileAskedForOnce) {
  // Some eight hundred runs commit their files; on a memory file system that costs nothing, and
  // the losing crash drops unsynced data by the platform layer's own bookkeeping there too.
  const bool memory = access("/dev/shm", W_OK) == 0;
  const dos::ScopedEnv temporaries("TMPDIR", memory ? "/dev/shm" : std::getenv("TMPDIR"));
  auto build = [](BsoSystem& s) { s.Receive(); };
  long operations = 0;
  {
    BsoSystem s;
    build(s);
    const testdata::RunResult r = s.Run({{"DOS_FAULT", "count"}});
    ASSERT_EQ(r.exitCode, 0);
    operations = testdata::CountedOperations(r.err);
    ASSERT_GT(operations, 0) << r.err;
  }
  for (const std::string& plan : testdata::FaultPlans(operations)) {
    SCOPED_TRACE(plan);
    BsoSystem s;
    build(s);
    (void)s.Run({{"DOS_FAULT", plan}});
    const testdata::RunResult complete = s.Run();
    ASSERT_EQ(complete.exitCode, 0) << complete.err;
    EXPECT_EQ(s.BsoTree(), (Names{"bso", "bso.003", "bso.003/02790001.hlo", "bso/01180003.hlo",
                                  "bso/01180003.pnt", "bso/01180003.pnt/00000001.hlo"}));
    EXPECT_EQ(s.Flow("bso/01180003.hlo"),
              BsoSystem::Lines({s.node_ + "FOO.ZIP", s.node_ + kHeld}));
    EXPECT_EQ(s.Flow("bso.003/02790001.hlo"),
              BsoSystem::Lines({s.zone3_ + "FOO.ZIP", s.zone3_ + kHeld}));
    EXPECT_EQ(s.Flow("bso/01180003.pnt/00000001.hlo"),
              BsoSystem::Lines({s.point_ + "FOO.ZIP", s.point_ + kAlltics}));
    EXPECT_EQ(BbsFixture::List(s.node_), (Names{"FOO.ZIP", kHeld}));
    EXPECT_EQ(BbsFixture::List(s.point_), (Names{kAlltics, "FOO.ZIP"}));
    EXPECT_EQ(BbsFixture::List(s.bbs.NetmailDir()), Names{});
    EXPECT_FALSE(BbsFixture::Exists(s.bbs.HostPath(kPendingFlowLinesName)));
  }
}

}  // namespace
}  // namespace pelk
