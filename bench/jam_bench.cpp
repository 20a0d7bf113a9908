// Storing 100,000 messages into one JAM base and reading them all back. Nothing may scan the base
// per message, so the cost of a store at the end must stay within 1.5 times the cost at the start.
// The floor is the same bytes (header, subfields, text and index record) with one write per
// message.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/timing.h"
#include "dos/commit_batch.h"
#include "dos/file.h"
#include "msgbase/jam/jam_format.h"
#include "msgbase/jam/jam_msg_base.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kSample = 10000;  // messages timed at the start and at the end

bool StoreOne(msgbase::JamMsgBase& base, int n) {
  std::string number = std::to_string(n);
  base.StartNewMessage();
  base.SetFromName("Sender " + number);
  base.SetToName("All");
  base.SetSubject("Benchmark message " + number);
  base.SetOrigAddr({2, 250, 1, 0});
  base.WriteKludge("\x01MSGID: 2:250/1 " + number);
  base.WriteLine("This is message " + number + " of the benchmark, a line of ordinary length.");
  base.WriteLine("A second line, so that the text is about as long as a short echomail.");
  base.WriteLine("--- bench");
  return base.WriteMessage() == 0;
}

// The floor: each message's bytes appended to one file with one write.
double FloorSeconds(const std::string& path) {
  dos::File file;
  if (!file.Create(path).Ok()) return 0;
  const auto start = std::chrono::steady_clock::now();
  for (int n = 1; n <= kMessages; ++n) {
    const std::string number = std::to_string(n);
    std::string bytes(msgbase::jam::kMsgHeaderSize + 8, '\0');  // and the index record
    bytes += "Sender " + number + "All" + "Benchmark message " + number + "2:250/1" +
             "MSGID: 2:250/1 " + number + std::string(6 * 8, '\0');  // subfields, their headers
    bytes += "This is message " + number + " of the benchmark, a line of ordinary length.\r" +
             "A second line, so that the text is about as long as a short echomail.\r--- bench\r";
    if (!file.Write(bytes.data(), bytes.size()).Ok()) return 0;
  }
  return bench::SecondsSince(start);
}

}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "jam_bench_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::printf("jam_bench: cannot make a temporary folder\n");
    return 1;
  }
  msgbase::JamMsgBase base;
  base.SetAreaPath(folder + "/BENCH");
  if (base.CreateBase(200, 10) != 0 || base.OpenBase() != 0) {
    std::printf("jam_bench: cannot create the base in %s\n", folder.c_str());
    return 1;
  }

  double first = 0, last = 0;
  auto start = std::chrono::steady_clock::now();
  auto sampleStart = start;
  // The stores are made durable together at the end, as a program storing many does.
  dos::CommitBatch commits;
  base.CommitInto(&commits);
  for (int n = 1; n <= kMessages; ++n) {
    if (n == kMessages - kSample + 1) sampleStart = std::chrono::steady_clock::now();
    if (!StoreOne(base, n)) {
      std::printf("jam_bench: storing message %d failed: %s\n", n,
                  base.LastStatus().Message().c_str());
      return 1;
    }
    if (n == kSample) first = bench::SecondsSince(start);
  }
  base.CommitInto(nullptr);
  if (const dos::Status flushed = commits.Flush(); !flushed.Ok()) {
    std::printf("jam_bench: %s\n", flushed.Message().c_str());
    return 1;
  }
  last = bench::SecondsSince(sampleStart);
  double storing = bench::SecondsSince(start);

  start = std::chrono::steady_clock::now();
  int read = 0;
  size_t characters = 0;
  for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
    base.ReadHeader();
    base.StartReadText();
    while (!base.EndOfText()) characters += base.ReadLine(79).size();
    ++read;
  }
  double reading = bench::SecondsSince(start);
  base.CloseBase();
  const double floor = FloorSeconds(folder + "/floor.bin");
  std::filesystem::remove_all(folder);
  if (read != kMessages) {
    std::printf("jam_bench: read %d messages of %d\n", read, kMessages);
    return 1;
  }

  std::printf("JAM base of %d messages\n", kMessages);
  std::printf("  %-34s %8.0f messages/s  (%.3f s)\n", "storing", kMessages / storing, storing);
  std::printf("  %-34s %8.0f messages/s  (%.3f s, %zu characters)\n", "reading", kMessages / reading,
              reading, characters);
  std::printf("  %-34s %8.0f messages/s  (%.3f s)\n", "floor: one write per message",
              kMessages / floor, floor);
  std::printf("  %-34s %8.2fx\n", "storing time / floor", storing / floor);
  bench::PrintRatio("store cost, last 10k / first 10k", last / first, 1.5, false);
  return 0;
}
