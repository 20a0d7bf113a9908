// The file database writer: the cost of recording a file into an area that already holds 100,000
// entries against the cost into an empty area (target: at most 3x), directly and in whole runs of
// pelk with 1,000 tickets of 3 links each (files per second).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/file_base_fill.h"
#include "bench/timing.h"
#include "dos/errors.h"
#include "ra/file_base.h"
#include "testdata/fixture.h"

namespace {

constexpr int kFiles = 1000;
constexpr int kExisting = 100000;
constexpr int kLinks = 3;
constexpr uint16_t kArea = 12;

// Seconds for kFiles imports through AddToFileBase, the area holding `existing` entries first.
double DirectImports(int existing) {
  testdata::BbsFixture bbs;
  bench::MakeFileBaseFolders(bbs.FileBaseDir());
  if (existing > 0) bench::FillFileArea(bbs.FileBaseDir(), kArea, "UTILS", existing);
  ra::FileBase fileBase;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFiles; ++i) {
    fileBase.AddToFileBase(bbs.FileBaseDir(), kArea, "NEW" + std::to_string(i) + ".ZIP", 65536,
                           "UTILS", 0x1234, {"A new file", "with two lines"});
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of a pelk run over kFiles tickets of kLinks links each.
double PelkRun(int existing) {
  testdata::BbsFixture bbs;
  bbs.AddFileArea(kArea);
  std::string echo = "UTILS " + std::to_string(kArea);
  for (int l = 0; l < kLinks; ++l) {
    const std::string address = "2:280/" + std::to_string(10 + l);
    bbs.AddLink(address, "pw", "Link " + std::to_string(l));
    echo += " @" + address;
  }
  bbs.AddEcho(echo);
  bench::MakeFileBaseFolders(bbs.FileBaseDir());
  if (existing > 0) bench::FillFileArea(bbs.FileBaseDir(), kArea, "UTILS", existing);
  const std::string contents(4096, 'x');
  for (int i = 0; i < kFiles; ++i) {
    const std::string file = "NEW" + std::to_string(i) + ".ZIP";
    bbs.AddFile(file, contents);
    bbs.AddTicket("T" + std::to_string(i) + ".TIC",
                  {"Area UTILS", "File " + file, "Desc A new file", "From 2:280/10", "Pw pw",
                   "Seenby 2:280/10", "Path 2:280/10 1 x"});
  }
  bbs.WriteAll();
  const auto start = std::chrono::steady_clock::now();
  const testdata::RunResult r = bbs.RunPelk();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (r.exitCode != 0) {
    std::fprintf(stderr, "pelk failed with %d: %s\n", r.exitCode, r.err.c_str());
    std::exit(1);
  }
  return seconds;
}

// The least of `runs` timings that fn measures itself (the set-up around them is not counted).
template <typename Fn>
double BestOf(int runs, Fn&& fn) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, fn());
  return best;
}

void Report(const char* what, double empty, double full) {
  std::printf("%s\n", what);
  std::printf("  %-34s %8.1f us/file  (%.0f files/s)\n", "empty area", empty / kFiles * 1e6,
              kFiles / empty);
  std::printf("  %-34s %8.1f us/file  (%.0f files/s)\n", "area of 100,000 entries",
              full / kFiles * 1e6, kFiles / full);
  bench::PrintRatio("per-file cost, full / empty", full / empty, 3.0, false);
}

}  // namespace

int main() {
  setenv("FIDO_CLOCK", testdata::BbsFixture::kDefaultClock, 1);
  std::printf("file database: %d imports\n", kFiles);
  const double emptyDirect = BestOf(3, [] { return DirectImports(0); });
  const double fullDirect = BestOf(3, [] { return DirectImports(kExisting); });
  Report("AddToFileBase", emptyDirect, fullDirect);
  const double emptyRun = BestOf(2, [] { return PelkRun(0); });
  const double fullRun = BestOf(2, [] { return PelkRun(kExisting); });
  Report("pelk, 1,000 tickets with 3 links each", emptyRun, fullRun);
  return 0;
}
