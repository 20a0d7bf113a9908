// Storing 100,000 messages into one Squish base and reading them all back. Nothing may grow with
// the base on a store (the whole index is kept in memory and only its new record is written), so
// the cost of a store at the end must stay within 1.5 times the cost at the start. The floor is
// writing the same frame bytes to a file with one write per message.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_files.h"
#include "bench/timing.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "msgbase/squish/squish_format.h"
#include "msgbase/squish/squish_msg_base.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kSample = 10000;  // messages timed at the start and at the end

std::string TextOf(int n) {
  const std::string number = std::to_string(n);
  return "\x01MSGID: 2:250/1 " + number + "\r" + "This is message " + number +
         " of the benchmark, a line of ordinary length.\r" +
         "A second line, so that the text is about as long as a short echomail.\r--- bench\r";
}

uint16_t StoreOne(msgbase::SquishMsgBase& base, int n) {
  const std::string number = std::to_string(n);
  base.StartNewMessage();
  base.SetFromName("Sender " + number);
  base.SetToName("All");
  base.SetSubject("Benchmark message " + number);
  base.SetOrigAddr({2, 250, 1, 0});
  base.SetDate("12-22-26");
  base.SetTime("14:05");
  base.WriteText(TextOf(n));
  return base.WriteMessage();
}

// The floor: each message's frame (header, message header record, text and its NUL) appended
// with one write.
double FloorSeconds(const std::string& path) {
  using namespace msgbase::squish;
  dos::File file;
  dos::ThrowIfError(file.Create(path));
  auto start = std::chrono::steady_clock::now();
  for (int n = 1; n <= kMessages; ++n) {
    std::string frame(kFrameHeaderSize + kXmsgSize, '\0');
    frame += TextOf(n);
    frame += '\0';
    dos::ThrowIfError(file.Write(frame.data(), frame.size()));
  }
  double seconds = bench::SecondsSince(start);
  (void)file.Close();
  return seconds;
}

}  // namespace

int main() {
  try {
    bench::ScratchDir dir;
    msgbase::SquishMsgBase base;
    base.SetAreaPath(dir / "BENCH");
    dos::ThrowIfError(dos::StatusOf(base.CreateBase(0, 0), "create Squish base", dir / "bench"));
    dos::ThrowIfError(dos::StatusOf(base.OpenBase(), "open Squish base", dir / "bench"));

    double first = 0;
    auto start = std::chrono::steady_clock::now();
    auto sampleStart = start;
    for (int n = 1; n <= kMessages; ++n) {
      if (n == kMessages - kSample + 1) sampleStart = std::chrono::steady_clock::now();
      if (uint16_t code = StoreOne(base, n)) {
        throw dos::IoError(code, "store message " + std::to_string(n), dir / "bench");
      }
      if (n == kSample) first = bench::SecondsSince(start);
    }
    const double last = bench::SecondsSince(sampleStart);
    const double storing = bench::SecondsSince(start);

    start = std::chrono::steady_clock::now();
    int read = 0;
    size_t characters = 0;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      base.StartReadText();
      while (!base.EndOfText()) characters += base.ReadLine(79).size();
      ++read;
    }
    const double reading = bench::SecondsSince(start);
    base.CloseBase();
    if (read != kMessages) {
      std::printf("squish_bench: read %d messages of %d\n", read, kMessages);
      return 1;
    }
    const double floor = FloorSeconds(dir / "floor.bin");

    std::printf("Squish base of %d messages\n", kMessages);
    std::printf("  %-34s %8.0f messages/s  (%.3f s)\n", "storing", kMessages / storing, storing);
    std::printf("  %-34s %8.0f messages/s  (%.3f s, %zu characters)\n", "reading",
                kMessages / reading, reading, characters);
    std::printf("  %-34s %8.0f messages/s  (%.3f s)\n", "floor: one write per message",
                kMessages / floor, floor);
    std::printf("  %-34s %8.2fx\n", "storing time / floor", storing / floor);
    bench::PrintRatio("store cost, last 10k / first 10k", last / first, 1.5, false);
  } catch (const dos::IoError& e) {
    std::fprintf(stderr, "squish_bench: %s\n", e.what());
    return e.Code();
  }
  return 0;
}
