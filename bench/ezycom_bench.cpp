// The Ezycom message base: storing 100,000 messages into one area (target: the cost per message
// of the last thousand at most 1.5x that of the first thousand), messages per second storing and
// reading them, against the floor of writing the same bytes with one write per message.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/timing.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "msgbase/ezycom/ezycom_format.h"
#include "msgbase/ezycom/ezycom_msg_base.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMessages = 100000;
constexpr int kBlock = 1000;  // messages timed together
constexpr int kRuns = 3;
const std::string kLine = "A line of report text, as pelk posts them for each file received.\r";

// The area's own folder, which the scratch folder does not remove by itself.
struct AreaFolder {
  explicit AreaFolder(const bench::ScratchDir& dir) : dir(dir) {}
  ~AreaFolder() {
    for (const char* name : {"area1/msgh001.bbs", "area1/msgt001.bbs"}) {
      (void)dos::Delete(dir / name);
    }
    (void)dos::RemoveDir(dir / "area1");
  }
  const bench::ScratchDir& dir;
};

void OpenArea(msgbase::EzyMsgBase& base, const bench::ScratchDir& dir) {
  base.SetAreaPath("0001" + (dir / ""));
  dos::ThrowIfError(dos::StatusOf(base.OpenBase(), "open Ezycom area", dir / ""));
}

void StoreOne(msgbase::EzyMsgBase& base) {
  base.StartNewMessage();
  base.SetFromName("pelk");
  base.SetToName("All");
  base.SetSubject("Files received");
  base.SetDate("12-22-26");
  base.SetTime("14:05");
  base.WriteText(kLine);
  dos::ThrowIfError(dos::StatusOf(base.WriteMessage(), "store into Ezycom area", "area 1"));
}

// Seconds for each block of kBlock stores, filling a fresh area with kMessages; the best of kRuns
// for every block.
std::vector<double> StoreBlockSeconds() {
  std::vector<double> best(kMessages / kBlock, 1e30);
  for (int run = 0; run < kRuns; ++run) {
    bench::ScratchDir dir;
    AreaFolder folder(dir);
    msgbase::EzyMsgBase base;
    OpenArea(base, dir);
    for (size_t block = 0; block < best.size(); ++block) {
      const auto start = Clock::now();
      for (int i = 0; i < kBlock; ++i) StoreOne(base);
      const std::chrono::duration<double> took = Clock::now() - start;
      best[block] = std::min(best[block], took.count());
    }
    base.CloseBase();
  }
  return best;
}

// Seconds to walk the full area, reading every header and text; `characters` counts the text.
double ReadSeconds(size_t& characters) {
  bench::ScratchDir dir;
  AreaFolder folder(dir);
  msgbase::EzyMsgBase base;
  OpenArea(base, dir);
  for (int i = 0; i < kMessages; ++i) StoreOne(base);
  return bench::BestSeconds(kRuns, [&] {
    characters = 0;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      base.StartReadText();
      while (!base.EndOfText()) characters += base.ReadLine(79).size();
    }
  });
}

// Seconds to write what a store adds to the files (the text, the header record, the addressee
// record) with one write per message.
double FloorSeconds() {
  const std::string bytes = kLine + std::string(1, '\0') +
                            std::string(msgbase::ezycom::kHeaderRecordSize, 'h') +
                            std::string(msgbase::ezycom::kFastRecordSize, 'f');
  return bench::BestSeconds(kRuns, [&] {
    bench::ScratchDir dir;
    const std::string path = dir / "floor.bin";
    dos::File file;
    dos::ThrowIfError(file.Create(path));
    for (int i = 0; i < kMessages; ++i) {
      dos::ThrowIfError(file.Write(bytes.data(), bytes.size()));
    }
    (void)file.Close();
    (void)dos::Delete(path);
  });
}

}  // namespace

int main() {
  try {
    std::printf("Ezycom message base: %d messages into one area, best of %d\n", kMessages, kRuns);
    const std::vector<double> blocks = StoreBlockSeconds();
    double total = 0;
    for (double b : blocks) total += b;
    const double floor = FloorSeconds();
    std::printf("  %-34s %8.0f messages/s\n", "storing (all)", kMessages / total);
    std::printf("  %-34s %8.0f messages/s\n", "storing the first thousand",
                kBlock / blocks.front());
    std::printf("  %-34s %8.0f messages/s\n", "storing the last thousand", kBlock / blocks.back());
    bench::PrintRatio("cost per message, last : first", blocks.back() / blocks.front(), 1.5, false);
    std::printf("  %-34s %8.0f messages/s  (storing takes %.1fx as long)\n",
                "floor: one write per message", kMessages / floor, total / floor);
    size_t characters = 0;
    const double read = ReadSeconds(characters);
    std::printf("  %-34s %8.0f messages/s  (%zu characters)\n", "reading the full area",
                kMessages / read, characters);
  } catch (const dos::IoError& e) {
    std::fprintf(stderr, "ezycom_bench: %s\n", e.what());
    return e.Code();
  }
  return 0;
}
