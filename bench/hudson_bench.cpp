// The Hudson message base: storing into an empty base against storing the last messages the
// format allows (target: the cost per message at the end at most 1.5x the cost at the start),
// and messages per second storing and reading a full base.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_files.h"
#include "bench/timing.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/hudson/hudson_msg_base.h"

namespace {

using namespace msgbase::hudson;

constexpr int kTimedMessages = 1000;
constexpr int kRuns = 3;
constexpr uint8_t kBoard = 1;
// One block per message: the text file, not the message numbers, is what fills first.
constexpr uint32_t kCapacity = kMaxTextBlocks + 1;
const std::string kLine = "A line of report text, as pelk posts them for each file received.\r";

void WriteBytes(const std::string& path, const std::string& bytes) {
  dos::File file;
  dos::ThrowIfError(file.Create(path));
  dos::ThrowIfError(file.Write(bytes.data(), bytes.size()));
  // On disk before the timing starts, or the first store's commit would pay for the filling.
  dos::ThrowIfError(file.Commit());
}

// A base of `count` one-block messages on the board, written record by record in the base's own
// layout, so that the slow way of filling it is not part of what is measured.
void FillBase(const bench::ScratchDir& dir, uint32_t count) {
  std::string headers, index, addressees, text;
  BaseInfo info;
  info.lowMsg = 1;
  for (uint32_t i = 0; i < count; ++i) {
    Header h;
    h.msgNum = static_cast<uint16_t>(i + 1);
    h.startBlock = static_cast<uint16_t>(i);
    h.numBlocks = 1;
    h.board = kBoard;
    h.whoTo = "All";
    h.whoFrom = "pelk";
    h.subject = "Files received";
    h.postDate = "12-22-26";
    h.postTime = "14:05";
    headers += EncodeHeader(h);
    index += EncodeIndexRecord({h.msgNum, kBoard});
    addressees += EncodeAddressee(h.whoTo);
    text += EncodeTextBlock(kLine);
  }
  info.highMsg = static_cast<uint16_t>(count);
  info.totalMsgs = static_cast<uint16_t>(count);
  info.activeMsgs[kBoard - 1] = static_cast<uint16_t>(count);
  WriteBytes(dir / kHeaderFileName, headers);
  WriteBytes(dir / kIndexFileName, index);
  WriteBytes(dir / kToIndexFileName, addressees);
  WriteBytes(dir / kTextFileName, text);
  WriteBytes(dir / kInfoFileName, EncodeBaseInfo(info));
}

void OpenBoard(msgbase::HudsonMsgBase& base, const bench::ScratchDir& dir) {
  base.SetAreaPath("001" + (dir / ""));
  dos::ThrowIfError(dos::StatusOf(base.OpenBase(), "open Hudson base", dir / ""));
}

uint16_t StoreOne(msgbase::HudsonMsgBase& base) {
  base.StartNewMessage();
  base.SetFromName("pelk");
  base.SetToName("All");
  base.SetSubject("Files received");
  base.SetDate("12-22-26");
  base.SetTime("14:05");
  base.WriteText(kLine);
  return base.WriteMessage();
}

// Seconds for kTimedMessages stores into a base that holds `existing` messages first.
double StoreSeconds(uint32_t existing) {
  return bench::BestSeconds(kRuns, [&] {
    bench::ScratchDir dir;
    FillBase(dir, existing);
    msgbase::HudsonMsgBase base;
    OpenBoard(base, dir);
    for (int i = 0; i < kTimedMessages; ++i) {
      dos::ThrowIfError(dos::StatusOf(StoreOne(base), "store into Hudson base", dir / ""));
    }
    if (existing + kTimedMessages == kCapacity && StoreOne(base) != kBaseFull) {
      std::printf("  the full base took one more message\n");
    }
  });
}

// Seconds to walk a full base, reading every header and text.
double ReadSeconds(size_t& characters) {
  bench::ScratchDir dir;
  FillBase(dir, kCapacity);
  msgbase::HudsonMsgBase base;
  OpenBoard(base, dir);
  return bench::BestSeconds(kRuns, [&] {
    characters = 0;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      base.StartReadText();
      while (true) {
        std::string line = base.ReadLine(79);
        if (base.EndOfText()) break;
        characters += line.size();
      }
    }
  });
}

}  // namespace

int main() {
  try {
    std::printf("Hudson message base: %d messages stored, best of %d\n", kTimedMessages, kRuns);
    double empty = StoreSeconds(0);
    double full = StoreSeconds(kCapacity - kTimedMessages);
    std::printf("  %-34s %8.0f messages/s\n", "storing into an empty base", kTimedMessages / empty);
    std::printf("  %-34s %8.0f messages/s\n", "storing the last the format holds",
                kTimedMessages / full);
    bench::PrintRatio("cost per message, full : empty", full / empty, 1.5, false);
    size_t characters = 0;
    double read = ReadSeconds(characters);
    std::printf("  %-34s %8.0f messages/s  (%zu characters)\n", "reading a full base",
                kCapacity / read, characters);
  } catch (const dos::IoError& e) {
    std::fprintf(stderr, "hudson_bench: %s\n", e.what());
    return e.Code();
  }
  return 0;
}
