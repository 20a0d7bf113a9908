// pelk end to end: rounds of a run over 2,000 tickets of 64 KiB files in 10 echoes of 3 links
// each (the sender one of them), the areas already holding 50,000 entries, against the least
// its files can cost (least_output.h: exactly the files pelk left, written with plain system
// calls; target: within 1.25x), and every round within twice the median round. Beside them: cp
// of the same bytes to the same places and one sync, and the same run with !CRC and !VERIFY
// (target: at most 20% more), all in rounds that take turns.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/file_tree.h"
#include "bench/least_output.h"
#include "bench/pelk_system.h"
#include "bench/timing.h"
#include "testdata/fixture.h"

namespace {

constexpr int kRounds = 5;

bench::Workload TheWorkload(bool checks) {
  bench::Workload w;
  w.tickets = 2000;
  w.echoes = 10;
  w.links = 3;
  w.areaEntries = 50000;
  w.fileSize = 64 * 1024;
  w.checks = checks;
  return w;
}

// The least output must leave the tree pelk left, or its time says nothing about pelk's.
bool SameTrees(const bench::FileTree& pelk, const bench::FileTree& least) {
  const std::vector<std::string> differences =
      bench::TreeDifferences(pelk, "pelk's tree", least, "the least output's");
  for (size_t i = 0; i < differences.size() && i < 10; ++i) {
    std::printf("    %s\n", differences[i].c_str());
  }
  std::printf("  %-34s %zu files: %s\n", "least output's files = pelk's", pelk.size(),
              differences.empty() ? "PASS" : "FAIL");
  return differences.empty();
}

}  // namespace

int main() {
  setenv("FIDO_CLOCK", testdata::BbsFixture::kDefaultClock, 1);
  const bench::Workload work = TheWorkload(false);
  std::printf("pelk end to end: %d tickets of %zu KiB files, %d echoes of %d links, areas of %d "
              "entries, %d rounds\n", work.tickets, work.fileSize / 1024, work.echoes, work.links,
              work.areaEntries, kRounds);
  // The rounds take turns, so that a change in the machine's speed meets every kind alike.
  std::vector<double> pelk, least, copy, checked;
  bench::PelkSystem system(work);
  bench::PelkSystem checkedSystem(TheWorkload(true));
  const bench::FileTree before = bench::ListTree(system.Root());
  bench::FileTree pelkTree;
  for (int r = 0; r < kRounds; ++r) {
    system.Restore();
    pelk.push_back(system.PelkSeconds());
    if (r == 0) pelkTree = bench::ListTree(system.Root());
    system.Restore();
    least.push_back(bench::LeastOutputSeconds(system.Place(), before, pelkTree));
    if (r == 0 && !SameTrees(pelkTree, bench::ListTree(system.Root()))) return 1;
    system.Restore();
    copy.push_back(system.CopySeconds());
    checkedSystem.Restore();
    checked.push_back(checkedSystem.PelkSeconds());
  }
  bench::PrintRounds("cp to the same places, one sync", copy);
  bench::PrintRounds("pelk's files, plain system calls", least);
  bench::PrintRounds("pelk", pelk);
  bench::PrintRounds("pelk with !CRC and !VERIFY", checked);
  const double floor = bench::Median(copy), leastMedian = bench::Median(least);
  const double plain = bench::Median(pelk), checkedMedian = bench::Median(checked);
  std::printf("  %-34s %8.3f s  (median)\n", "cp to the same places, one sync", floor);
  std::printf("  %-34s %8.3f s  (%.2fx cp and sync)\n", "pelk's files, plain system calls",
              leastMedian, leastMedian / floor);
  std::printf("  %-34s %8.3f s  (%.0f tickets/s, %.2fx cp and sync)\n", "pelk", plain,
              work.tickets / plain, plain / floor);
  std::printf("  %-34s %8.3f s  (%.0f tickets/s)\n", "pelk with !CRC and !VERIFY", checkedMedian,
              work.tickets / checkedMedian);
  bench::PrintRatio("pelk / its files, plain calls", plain / leastMedian, 1.25, false);
  bench::PrintRatio("slowest pelk round / median", *std::max_element(pelk.begin(), pelk.end()) /
                    plain, 2.0, false);
  bench::PrintRatio("with !CRC and !VERIFY / without", checkedMedian / plain, 1.2, false);
  return 0;
}
