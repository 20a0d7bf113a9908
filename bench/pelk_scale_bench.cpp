// pelk's cost per ticket as the system grows: 20,000 tickets into areas of 100,000 entries and
// outbounds already holding 10,000 files each, against 2,000 tickets into empty areas and
// outbounds (target: at most 1.2x per ticket). The echoes have one receiving link, which gets each
// file with its ticket; the mailer is told by flow files (!BSO), as the *.MSG netmail folder's
// numbers (31,999) would end near ticket 16,000 with two attaches a ticket. The files are 4 KiB
// so that the big run, whose cost lies in the folders and databases it grows, not in copying
// bytes, stays within a minute or so.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/pelk_system.h"
#include "bench/timing.h"
#include "testdata/fixture.h"

namespace {

constexpr int kSmallRounds = 3;

bench::Workload TheWorkload(int tickets, int areaEntries, int outboundFiles) {
  bench::Workload w;
  w.tickets = tickets;
  w.echoes = 4;
  w.links = 2;
  w.compression = "TIC";
  w.flowFiles = true;
  w.areaEntries = areaEntries;
  w.outboundFiles = outboundFiles;
  w.fileSize = 4 * 1024;
  return w;
}

}  // namespace

int main() {
  setenv("FIDO_CLOCK", testdata::BbsFixture::kDefaultClock, 1);
  const bench::Workload small = TheWorkload(2000, 0, 0);
  const bench::Workload big = TheWorkload(20000, 100000, 10000);
  std::printf("pelk as the system grows: %zu KiB files, %d echoes of %d links (one receiving, "
              "%s, flow files), %d tickets into empty areas and outbounds, %d into areas of %d entries and "
              "outbounds of %d files\n", small.fileSize / 1024, small.echoes, small.links,
              small.compression.c_str(), small.tickets, big.tickets, big.areaEntries,
              big.outboundFiles);
  std::vector<double> smallRounds;
  {
    bench::PelkSystem system(small);
    for (int r = 0; r < kSmallRounds; ++r) {
      system.Restore();
      smallRounds.push_back(system.PelkSeconds());
    }
  }
  double bigSeconds = 0;
  {
    bench::PelkSystem system(big);
    bigSeconds = system.PelkSeconds();
  }
  bench::PrintRounds("2,000 tickets", smallRounds);
  const double smallPerTicket = bench::Median(smallRounds) / small.tickets;
  const double bigPerTicket = bigSeconds / big.tickets;
  std::printf("  %-34s %8.1f us per ticket (%.0f tickets/s, median)\n", "2,000 tickets",
              smallPerTicket * 1e6, 1 / smallPerTicket);
  std::printf("  %-34s %8.1f us per ticket (%.0f tickets/s, %.3f s)\n", "20,000 tickets, full",
              bigPerTicket * 1e6, 1 / bigPerTicket, bigSeconds);
  bench::PrintRatio("per ticket, 20,000 / 2,000", bigPerTicket / smallPerTicket, 1.2, false);
  return 0;
}
