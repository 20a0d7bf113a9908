// pelk over the crash workload, ended right before each of its file-changing operations in turn
// (also by a crash that loses what was not made durable), or stopped there by a full disk or an
// I/O error, and then run again to the end: after both runs no received file is lost or partial,
// every link has or will get its files with their tickets, and the file databases and message
// bases hold whole records.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "reliability/crash/crash_workload.h"
#include "reliability/crash/end_state.h"
#include "testdata/fixture.h"

namespace crash {
namespace {

using testdata::BbsFixture;
using testdata::RunResult;

constexpr int kCrashExit = 99;        // the platform layer's _exit code for crash=N
constexpr int kDiskWriteError = 101;  // what ENOSPC and EIO become
constexpr int kReportNotPosted = 74;  // the run went to its end, its report waits for the next

// kCrashLosing also drops what the run had not made durable, as a power cut would.
enum class Fault { kCrash, kCrashLosing, kNoSpace, kIoError };

bool IsCrash(Fault fault) { return fault == Fault::kCrash || fault == Fault::kCrashLosing; }

const char* BaseName(ReportBase base) { return base == ReportBase::kJam ? "jam" : "hudson"; }

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kCrash:
      return "crash";
    case Fault::kCrashLosing:
      return "crash_lose";
    case Fault::kNoSpace:
      return "ENOSPC";
    case Fault::kIoError:
      return "EIO";
  }
  return "";
}

std::string Plan(Fault fault, long n) {
  const std::string at = std::to_string(n);
  switch (fault) {
    case Fault::kCrash:
      return "crash=" + at;
    case Fault::kCrashLosing:
      return "crash=" + at + ":lose";
    case Fault::kNoSpace:
    case Fault::kIoError:
      break;
  }
  return "fail=" + at + ":" + FaultName(fault);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// The changing operations of an undisturbed run, whose end must be the workload's table.
long CountOperations(ReportBase base, Requests requests) {
  BbsFixture bbs;
  BuildWorkload(bbs, base, requests);
  const RunResult r = bbs.RunPelk({}, {{"DOS_FAULT", "count"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  long operations = 0;
  EXPECT_EQ(std::sscanf(r.err.c_str(), "dos: %ld", &operations), 1) << r.err;
  Tolerated tolerated;
  const std::vector<std::string> problems = CheckBbs(bbs, base, After::kCompleteRun, tolerated);
  EXPECT_TRUE(problems.empty()) << Joined(problems);
  return operations;
}

struct Point {
  int exitCode = -1;
  std::vector<std::string> problems;
  Tolerated tolerated;
};

Point RunPoint(ReportBase base, Requests requests, Fault fault, long n) {
  Point point;
  BbsFixture bbs;
  BuildWorkload(bbs, base, requests);
  const RunResult stopped = bbs.RunPelk({}, {{"DOS_FAULT", Plan(fault, n)}});
  point.exitCode = stopped.exitCode;
  // Only the main thread's calls are counted, so every run makes the same ones whatever the
  // background threads do meanwhile: each point up to the count is reached.
  if (IsCrash(fault) && stopped.exitCode != kCrashExit) {
    point.problems.push_back("the run did not end at the crash: exit " +
                             std::to_string(stopped.exitCode) + " " + stopped.err);
  }
  // A failure the run handles (a report it could not post, a ticket it could not delete after
  // packing) lets it carry on to the end; any other stops it with the error number.
  if (!IsCrash(fault) && stopped.exitCode != kDiskWriteError && stopped.exitCode != 0 &&
      stopped.exitCode != kReportNotPosted) {
    point.problems.push_back("the stopped run exited with " + std::to_string(stopped.exitCode) +
                             ": " + stopped.err);
  }
  for (const std::string& problem : CheckBbs(bbs, base, After::kStoppedRun, point.tolerated))
    point.problems.push_back("after the stopped run: " + problem);

  const RunResult complete = bbs.RunPelk();
  if (complete.exitCode != 0) {
    point.problems.push_back("the next run exited with " + std::to_string(complete.exitCode) +
                             ": " + complete.err);
  }
  for (const std::string& problem : CheckBbs(bbs, base, After::kCompleteRun, point.tolerated))
    point.problems.push_back("after the next run: " + problem);
  return point;
}

// Runs every point on a few threads; each point has its own BBS.
std::vector<Point> Sweep(ReportBase base, Requests requests, Fault fault, long operations) {
  std::vector<Point> points(static_cast<size_t>(operations));
  std::atomic<long> next{1};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i) {
    threads.emplace_back([&] {
      for (long n = next++; n <= operations; n = next++) {
        points[static_cast<size_t>(n - 1)] = RunPoint(base, requests, fault, n);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return points;
}

// The figures of a sweep as test properties, which `make reliability` gathers: the points
// survived as "crash_points" or "faults_injected", and what the checks let pass.
void RecordFigures(Fault fault, long operations, const std::vector<Point>& points, double seconds) {
  long survived = 0, carriedOn = 0;
  Tolerated tolerated;
  for (const Point& p : points) {
    if (p.problems.empty()) ++survived;
    if (p.exitCode == 0) ++carriedOn;
    tolerated.loneTickets += p.tolerated.loneTickets;
    tolerated.partialCopies += p.tolerated.partialCopies;
  }
  using testing::Test;
  Test::RecordProperty(IsCrash(fault) ? "crash_points" : "faults_injected",
                       std::to_string(survived));
  Test::RecordProperty("operations", std::to_string(operations));
  Test::RecordProperty("tickets", std::to_string(Workload().size()));
  Test::RecordProperty("carried_on_after_failure", std::to_string(carriedOn));
  Test::RecordProperty("lone_tickets", std::to_string(tolerated.loneTickets));
  Test::RecordProperty("unreferenced_partial_copies", std::to_string(tolerated.partialCopies));
  Test::RecordProperty("seconds", std::to_string(static_cast<long>(seconds + 0.5)));
}

// Thousands of runs commit their files to disk; on a memory file system that costs nothing, and
// a run ended by _exit loses no written data on either (the losing crash drops it by its own
// bookkeeping, not the kernel's), so the BBSes go there when there is one.
void PreferMemoryFileSystem() {
  const char* memory = "/dev/shm";
  std::error_code ignored;
  if (std::filesystem::is_directory(memory, ignored) && access(memory, W_OK) == 0) {
    setenv("TMPDIR", memory, 1);
  }
}

class CrashRecoveryTest
    : public testing::TestWithParam<std::tuple<ReportBase, Fault, Requests>> {
 protected:
  void SetUp() override { PreferMemoryFileSystem(); }
};

TEST_P(CrashRecoveryTest, ACrashOrFailureAtAnyPointLosesNothing) {
  const auto [base, fault, requests] = GetParam();
  const auto start = std::chrono::steady_clock::now();
  const long operations = CountOperations(base, requests);
  ASSERT_GT(operations, 100);
  const std::vector<Point> points = Sweep(base, requests, fault, operations);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordFigures(fault, operations, points, seconds);
  for (long n = 1; n <= operations; ++n) {
    const Point& p = points[static_cast<size_t>(n - 1)];
    EXPECT_TRUE(p.problems.empty()) << Plan(fault, n) << ":" << Joined(p.problems);
  }
}

std::string SweepName(const testing::TestParamInfo<CrashRecoveryTest::ParamType>& info) {
  const auto [base, fault, requests] = info.param;
  return std::string(BaseName(base)) + (requests == Requests::kFlowFiles ? "_bso_" : "_") +
         FaultName(fault);
}

constexpr Fault kFaults[] = {Fault::kCrash, Fault::kCrashLosing, Fault::kNoSpace,
                             Fault::kIoError};

INSTANTIATE_TEST_SUITE_P(Faults, CrashRecoveryTest,
                         testing::Combine(testing::Values(ReportBase::kJam, ReportBase::kHudson),
                                          testing::ValuesIn(kFaults),
                                          testing::Values(Requests::kFileAttaches)),
                         SweepName);

// Flow files in place of file attaches: the report base makes no difference to them.
INSTANTIATE_TEST_SUITE_P(FlowFileFaults, CrashRecoveryTest,
                         testing::Combine(testing::Values(ReportBase::kJam),
                                          testing::ValuesIn(kFaults),
                                          testing::Values(Requests::kFlowFiles)),
                         SweepName);

}  // namespace
}  // namespace crash
