// pelk end to end: a run over 2,000 tickets of 64 KiB files in 10 echoes of 3 links each, the
// areas already holding 50,000 entries, against copying the same bytes to the same places with
// cp and one sync (target: within 1.5x); and the same run with !CRC and !VERIFY (target: at most
// 20% more). Beside them, the least pelk's files can cost: the same files written with plain
// system calls, which shows what part of pelk's time is the file system's.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/file_base_fill.h"
#include "bench/least_output.h"
#include "bench/timing.h"
#include "dos/errors.h"
#include "dos/spawn.h"
#include "fidoutil/crc32.h"
#include "testdata/fixture.h"

namespace {

constexpr int kTickets = 2000;
constexpr int kEchoes = 10;
constexpr int kLinks = 3;
constexpr int kExisting = 50000;
constexpr size_t kFileSize = 64 * 1024;
constexpr uint16_t kFirstArea = 20;

struct Echo {
  uint16_t area = 0;
  std::vector<std::string> files;  // host paths of its received files
};

struct System {
  std::unique_ptr<testdata::BbsFixture> bbs;
  std::vector<Echo> echoes;
  std::vector<std::string> outbounds;  // the first is the sender's, who is in every seen-by
  std::vector<bench::ReceivedTicket> tickets;

  std::vector<std::string> ReceivingOutbounds() const {
    return std::vector<std::string>(outbounds.begin() + 1, outbounds.end());
  }
};

std::string RandomBytes(std::mt19937_64& random, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; i += 8) {
    const uint64_t v = random();
    for (size_t b = 0; b < 8 && i + b < size; ++b) bytes[i + b] = static_cast<char>(v >> (8 * b));
  }
  return bytes;
}

std::string HexText(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

void Run(const std::string& program, const std::vector<std::string>& args) {
  int status = 0;
  dos::ThrowIfError(dos::Spawn(program, args, {}, "", status));
  if (status != 0) {
    std::fprintf(stderr, "pelk_bench: %s exited with %d\n", program.c_str(), status);
    std::exit(1);
  }
}

// Everything written so far on disk, so that one timing does not pay for the set-up's writes.
void SyncAll() { Run("sync", {}); }

System MakeSystem(bool checks) {
  System s;
  s.bbs = std::make_unique<testdata::BbsFixture>();
  testdata::BbsFixture& bbs = *s.bbs;
  if (checks) {
    bbs.SetDirective("!CRC", "ON");
    bbs.SetDirective("!VERIFY", "ON");
  }
  std::string links;
  for (int l = 0; l < kLinks; ++l) {
    const std::string address = "2:280/" + std::to_string(10 + l);
    s.outbounds.push_back(bbs.AddLink(address, "pw", "Link " + std::to_string(l)));
    links += " @" + address;
  }
  bench::MakeFileBaseFolders(bbs.FileBaseDir());
  for (int e = 0; e < kEchoes; ++e) {
    Echo echo;
    echo.area = static_cast<uint16_t>(kFirstArea + e);
    const std::string tag = "ECHO" + std::to_string(e);
    bbs.AddFileArea(echo.area);
    bbs.AddEcho(tag + " " + std::to_string(echo.area) + links);
    bench::FillFileArea(bbs.FileBaseDir(), echo.area, tag, kExisting);
    s.echoes.push_back(echo);
  }
  std::mt19937_64 random(2026);
  for (int i = 0; i < kTickets; ++i) {
    Echo& echo = s.echoes[i % kEchoes];
    const std::string file = "F" + std::to_string(i) + ".ZIP";
    const std::string bytes = RandomBytes(random, kFileSize);
    bbs.AddFile(file, bytes);
    echo.files.push_back(bbs.InboundDir() + file);
    const std::string ticket = "T" + std::to_string(i) + ".TIC";
    s.tickets.push_back(
        {bbs.InboundDir() + file, bbs.InboundDir() + ticket, bbs.FileAreaDir(echo.area)});
    bbs.AddTicket(ticket,
                  {"Area ECHO" + std::to_string(i % kEchoes), "File " + file,
                   "Desc A received file", "Crc " + HexText(fido::Crc32(bytes.data(), bytes.size())),
                   "From 2:280/10", "Pw pw", "Seenby 2:280/10", "Path 2:280/10 1 x"});
  }
  bbs.WriteAll();
  SyncAll();
  return s;
}

// The files of every echo copied where pelk puts them: into its area and into the outbound of
// every link but the sender, who is in the seen-by; then one sync.
double CopySeconds() {
  const System s = MakeSystem(false);
  const std::vector<std::string> receivingOutbounds = s.ReceivingOutbounds();
  const auto start = std::chrono::steady_clock::now();
  for (const Echo& echo : s.echoes) {
    for (const std::string& destination : [&] {
           std::vector<std::string> places = receivingOutbounds;
           places.push_back(s.bbs->FileAreaDir(echo.area));
           return places;
         }()) {
      std::vector<std::string> args;
      args.insert(args.end(), echo.files.begin(), echo.files.end());
      args.push_back(destination);
      Run("cp", args);
    }
  }
  SyncAll();
  return bench::SecondsSince(start);
}

// pelk's files written with plain system calls and nothing else.
double LeastOutputSeconds() {
  const System s = MakeSystem(false);
  return bench::LeastOutputSeconds(
      {s.tickets, s.ReceivingOutbounds(), s.bbs->NetmailDir(), s.bbs->FileBaseDir()});
}

double PelkSeconds(bool checks) {
  const System s = MakeSystem(checks);
  const auto start = std::chrono::steady_clock::now();
  const testdata::RunResult r = s.bbs->RunPelk();
  const double seconds = bench::SecondsSince(start);
  if (r.exitCode != 0) {
    std::fprintf(stderr, "pelk_bench: pelk failed with %d: %s\n", r.exitCode, r.err.c_str());
    std::exit(1);
  }
  const size_t forwarded = testdata::BbsFixture::List(s.outbounds.back()).size();
  if (forwarded < 2 * static_cast<size_t>(kTickets)) {
    std::fprintf(stderr, "pelk_bench: the last outbound holds %zu files, not a file and a ticket "
                 "for each of %d tickets\n", forwarded, kTickets);
    std::exit(1);
  }
  return seconds;
}

template <typename Fn>
double Best(int runs, Fn&& fn) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, fn());
  return best;
}

}  // namespace

int main() {
  setenv("FIDO_CLOCK", testdata::BbsFixture::kDefaultClock, 1);
  std::printf("pelk end to end: %d tickets of %zu KiB files, %d echoes of %d links, areas of %d "
              "entries\n", kTickets, kFileSize / 1024, kEchoes, kLinks, kExisting);
  const double floor = Best(2, CopySeconds);
  const double least = Best(2, LeastOutputSeconds);
  const double plain = Best(2, [] { return PelkSeconds(false); });
  const double checked = Best(2, [] { return PelkSeconds(true); });
  std::printf("  %-34s %8.3f s\n", "cp to the same places, one sync", floor);
  std::printf("  %-34s %8.3f s  (%.2fx the floor)\n", "pelk's files, plain system calls", least,
              least / floor);
  std::printf("  %-34s %8.3f s  (%.0f tickets/s, %.2fx the plain calls)\n", "pelk", plain,
              kTickets / plain, plain / least);
  std::printf("  %-34s %8.3f s  (%.0f tickets/s)\n", "pelk with !CRC and !VERIFY", checked,
              kTickets / checked);
  bench::PrintRatio("pelk / cp and sync", plain / floor, 1.5, false);
  bench::PrintRatio("with !CRC and !VERIFY / without", checked / plain, 1.2, false);
  return 0;
}
