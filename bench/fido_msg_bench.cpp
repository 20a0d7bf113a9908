// Storing a *.MSG folder full (31,999 messages, the most its numbers allow) and reading it all
// back. The cost of a store at the end must stay within 1.5 times the cost at the start: nothing
// may read the folder per message. The stores run in one commit batch, as pelk's do; the floor is
// the same bytes written into one new file per message with one write each.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_files.h"
#include "bench/timing.h"
#include "dos/commit_batch.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "msgbase/fido/fido_format.h"
#include "msgbase/fido/fido_msg_base.h"

namespace {

constexpr int kMessages = msgbase::fido_format::kLastNumber;
constexpr int kSample = 3000;  // messages timed at the start and at the end

std::string TextOf(int n) {
  const std::string number = std::to_string(n);
  return "\x01MSGID: 2:250/1 " + number + "\r" + "This is message " + number +
         " of the benchmark, a line of ordinary length.\r" +
         "A second line, so that the text is about as long as a short netmail.\r--- bench\r";
}

uint16_t StoreOne(msgbase::FidoMsgBase& base, int n) {
  const std::string number = std::to_string(n);
  base.StartNewMessage();
  base.SetFromName("Sender " + number);
  base.SetToName("Sysop");
  base.SetSubject("Benchmark message " + number);
  base.SetOrigAddr({2, 250, 1, 0});
  base.SetDestAddr({2, 250, 2, 0});
  base.SetDate("22 Dec 26  14:05:00");
  base.WriteText(TextOf(n));
  return base.WriteMessage();
}

double FloorSeconds(const bench::ScratchDir& dir) {
  const auto start = std::chrono::steady_clock::now();
  for (int n = 1; n <= kMessages; ++n) {
    std::string bytes(msgbase::fido_format::kHeaderSize, '\0');
    bytes += TextOf(n);
    bytes += '\0';
    const std::string path = dir / ("floor" + std::to_string(n));
    dos::File file;
    dos::ThrowIfError(file.Create(path));
    dos::ThrowIfError(file.Write(bytes.data(), bytes.size()));
  }
  return bench::SecondsSince(start);
}

}  // namespace

int main() {
  try {
    bench::ScratchDir dir;
    msgbase::FidoMsgBase base;
    base.SetAreaPath(dir / "");
    dos::ThrowIfError(dos::StatusOf(base.OpenBase(), "open *.MSG folder", dir / ""));

    double first = 0;
    const auto start = std::chrono::steady_clock::now();
    auto sampleStart = start;
    {
      dos::CommitBatch commits;
      base.CommitInto(&commits);
      for (int n = 1; n <= kMessages; ++n) {
        if (n == kMessages - kSample + 1) sampleStart = std::chrono::steady_clock::now();
        if (uint16_t code = StoreOne(base, n)) {
          throw dos::IoError(code, "store message " + std::to_string(n), dir / "");
        }
        if (n == kSample) first = bench::SecondsSince(start);
      }
      base.CommitInto(nullptr);
      dos::ThrowIfError(commits.Flush());
    }
    const double last = bench::SecondsSince(sampleStart);
    const double storing = bench::SecondsSince(start);

    const auto readStart = std::chrono::steady_clock::now();
    int read = 0;
    size_t characters = 0;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      base.StartReadText();
      while (!base.EndOfText()) characters += base.ReadLine(79).size();
      ++read;
    }
    const double reading = bench::SecondsSince(readStart);
    base.CloseBase();
    if (read != kMessages) {
      std::printf("fido_msg_bench: read %d messages of %d\n", read, kMessages);
      return 1;
    }
    const double floor = FloorSeconds(dir);

    std::printf("*.MSG folder of %d messages\n", kMessages);
    std::printf("  %-34s %8.0f messages/s  (%.3f s)\n", "storing", kMessages / storing, storing);
    std::printf("  %-34s %8.0f messages/s  (%.3f s, %zu characters)\n", "reading",
                kMessages / reading, reading, characters);
    std::printf("  %-34s %8.0f messages/s  (%.3f s)\n", "floor: a file and one write each",
                kMessages / floor, floor);
    std::printf("  %-34s %8.2fx\n", "storing time / floor", storing / floor);
    bench::PrintRatio("store cost, last 3k / first 3k", last / first, 1.5, false);
  } catch (const dos::IoError& e) {
    std::fprintf(stderr, "fido_msg_bench: %s\n", e.what());
    return e.Code();
  }
  return 0;
}
