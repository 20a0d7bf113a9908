/*
 * Builds a BBS tree on disk, keeps a copy of it, and times pelk or plain cp over its inbound. The
 * constructor hands links, echoes, areas, files and tickets to the fixture and records their
 * paths; the timing methods and Place() work from those lists. A timed run changes the tree, so
 * Restore() must come before each round when there are several.
 */
#include "bench/pelk_system.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench/file_base_fill.h"
#include "bench/timing.h"
#include "dos/errors.h"
#include "dos/spawn.h"
#include "fidoutil/crc32.h"

namespace bench {

namespace {

constexpr uint16_t kFirstArea = 20;

// Each draw gives eight bytes, lowest first, and the last draw is cut to fit: a size of 12 takes
// two draws and drops half of the second.
std::string RandomBytes(std::mt19937_64& random, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; i += 8) {
    const uint64_t v = random();
    for (size_t b = 0; b < 8 && i + b < size; ++b) bytes[i + b] = static_cast<char>(v >> (8 * b));
  }
  return bytes;
}

// Eight digits, zero-padded, and the NUL fill the nine characters: 0x1A2B becomes "00001A2B".
std::string HexText(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string AddressOfLink(int link) { return "2:280/" + std::to_string(10 + link); }

// Files a mailer has not sent yet; their names are none pelk writes.
void FillOutbound(const std::string& outbound, int files) {
  // Each stream is a temporary that closes at the end of its statement, so thousands of empty
  // files never hold more than one handle.
  for (int i = 0; i < files; ++i) std::ofstream(outbound + "OLD" + std::to_string(i) + ".ZIP");
}

}  // namespace

void RunOrExit(const std::string& program, const std::vector<std::string>& args) {
  int status = 0;
  dos::ThrowIfError(dos::Spawn(program, args, {}, "", status));
  if (status != 0) {
    std::fprintf(stderr, "bench: %s exited with %d\n", program.c_str(), status);
    std::exit(1);
  }
}

// Links come before echoes because every echo line ends with the list of all links: with three
// links the first is "ECHO0 20 @2:280/10 @2:280/11 @2:280/12".
PelkSystem::PelkSystem(const Workload& workload)
    : bbs_(std::make_unique<testdata::BbsFixture>()) {
  testdata::BbsFixture& bbs = *bbs_;
  if (workload.checks) {
    bbs.SetDirective("!CRC", "ON");
    bbs.SetDirective("!VERIFY", "ON");
  }
  if (workload.flowFiles) bbs.SetDirective("!BSO", bbs.SystemPath("bso"));
  std::string links;
  for (int l = 0; l < workload.links; ++l) {
    outbounds_.push_back(bbs.AddLink(AddressOfLink(l), "pw", "Link " + std::to_string(l),
                                     workload.compression));
    FillOutbound(outbounds_.back(), workload.outboundFiles);
    links += " @" + AddressOfLink(l);
  }
  MakeFileBaseFolders(bbs.FileBaseDir());
  filesOfEcho_.resize(static_cast<size_t>(workload.echoes));
  for (int e = 0; e < workload.echoes; ++e) {
    const auto area = static_cast<uint16_t>(kFirstArea + e);
    const std::string tag = "ECHO" + std::to_string(e);
    bbs.AddFileArea(area);
    bbs.AddEcho(tag + " " + std::to_string(area) + links);
    FillFileArea(bbs.FileBaseDir(), area, tag, workload.areaEntries);
    areaOfEcho_.push_back(bbs.FileAreaDir(area));
  }
  // The fixed seed gives two systems with the same ticket count and file size the same bytes, so
  // their times compare.
  std::mt19937_64 random(2026);
  for (int i = 0; i < workload.tickets; ++i) {
    // Tickets go round the echoes in turn: with 10 echoes, ticket 23 goes to ECHO3 with F23.ZIP
    // and T23.TIC.
    const int echo = i % workload.echoes;
    const std::string file = "F" + std::to_string(i) + ".ZIP";
    const std::string bytes = RandomBytes(random, workload.fileSize);
    bbs.AddFile(file, bytes);
    filesOfEcho_[static_cast<size_t>(echo)].push_back(bbs.InboundDir() + file);
    const std::string ticket = "T" + std::to_string(i) + ".TIC";
    tickets_.push_back({bbs.InboundDir() + file, bbs.InboundDir() + ticket});
    bbs.AddTicket(ticket, {"Area ECHO" + std::to_string(echo), "File " + file,
                           "Desc A received file",
                           "Crc " + HexText(fido::Crc32(bytes.data(), bytes.size())),
                           "From " + AddressOfLink(0), "Pw pw", "Seenby " + AddressOfLink(0),
                           "Path " + AddressOfLink(0) + " 1 x"});
  }
  bbs.WriteAll();
  // Without its final slash the root's name can take a suffix, which puts the snapshot beside the
  // tree, where Restore() does not delete it.
  const std::string root = Root().substr(0, Root().size() - 1);
  snapshot_ = root + "-as-built";
  RunOrExit("cp", {"-a", root, snapshot_});
  RunOrExit("sync", {});
}

void PelkSystem::Restore() {
  if (fresh_) {
    fresh_ = false;
    return;
  }
  // The old tree must go first: cp -a into an existing folder would put the snapshot inside it
  // instead of in its place.
  std::filesystem::remove_all(Root());
  RunOrExit("cp", {"-a", snapshot_, Root().substr(0, Root().size() - 1)});
  RunOrExit("sync", {});
}

std::vector<std::string> PelkSystem::ReceivingOutbounds() const {
  // Skips the sender, link 0; needs at least one link.
  return std::vector<std::string>(outbounds_.begin() + 1, outbounds_.end());
}

double PelkSystem::PelkSeconds() const {
  const auto start = std::chrono::steady_clock::now();
  const testdata::RunResult r = bbs_->RunPelk();
  const double seconds = SecondsSince(start);
  if (r.exitCode != 0) {
    std::fprintf(stderr, "bench: pelk failed with %d: %s\n", r.exitCode, r.err.c_str());
    std::exit(1);
  }
  // Checked after the clock has stopped, and only in the last link's outbound, so the workload
  // needs a link besides the sender.
  for (const ReceivedTicket& t : tickets_) {
    const std::string copy = outbounds_.back() + t.file.substr(t.file.rfind('/') + 1);
    if (!std::filesystem::exists(copy)) {
      std::fprintf(stderr, "bench: pelk did not forward %s to the last link\n", t.file.c_str());
      std::exit(1);
    }
  }
  return seconds;
}

double PelkSystem::CopySeconds() const {
  std::vector<std::string> places = ReceivingOutbounds();
  const auto start = std::chrono::steady_clock::now();
  for (size_t e = 0; e < filesOfEcho_.size(); ++e) {
    // The echo's area joins the outbounds for this pass only and is popped before the next echo.
    places.push_back(areaOfEcho_[e]);
    for (const std::string& destination : places) {
      std::vector<std::string> args = filesOfEcho_[e];
      args.push_back(destination);
      RunOrExit("cp", args);
    }
    places.pop_back();
  }
  // Inside the timed span, so that data still in the cache is paid for too.
  RunOrExit("sync", {});
  return SecondsSince(start);
}

OutputPlace PelkSystem::Place() const {
  OutputPlace place{Root(), tickets_, ReceivingOutbounds()};
  // The sender's outbound gets no received files but is still a folder where files must appear
  // whole.
  place.wholeFolders.push_back(outbounds_.front());
  place.wholeFolders.push_back(bbs_->NetmailDir());
  return place;
}

}  // namespace bench
