/*
 * Builds the BBS, received files and tickets that a crash run starts from, and gives the checks
 * the same data to compare against. One static table drives it: BuildWorkload turns its entries
 * into inbound files and tickets, with the tickets marked as archived going into a single ZIP
 * instead. File contents come from Contents, which can be called again later and returns the bytes
 * that were put in the inbound. Both ZIP archives are made once per process, on first use, through
 * a scratch folder that is removed again.
 */
#include "reliability/crash/crash_workload.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "fidoutil/crc32.h"
#include "fidoutil/number_text.h"
#include "pelk/archive_writer.h"

namespace crash {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Seeds a linear congruential generator with the CRC of the seed, so the same name and size give
// the same bytes in each call. A size of 0 gives an empty string.
std::string Pseudorandom(const std::string& seed, size_t size) {
  uint32_t x = fido::Crc32(seed.data(), seed.size()) | 1u;
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    // The top byte is used because the low bits of this generator repeat quickly: multiplier and
    // increment are both odd, so the lowest bit just alternates.
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// A ZIP archive of the named files, made by pelk's own writer in a scratch folder.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string pattern = (fs::temp_directory_path() / "crash-zip-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so from here on pattern holds the name of the real
  // folder.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  const std::string dir = pattern + "/";
  std::vector<std::string> paths;
  for (const auto& [name, bytes] : files) {
    paths.push_back(dir + name);
    // The stream is a temporary that closes at the end of the statement, so the bytes are written
    // out before the archiver reads the file.
    std::ofstream(paths.back(), std::ios::binary) << bytes;
  }
  const std::string archive = dir + "ARCHIVE.ZIP";
  const std::string problem = pelk::AddToZip(archive, paths);
  std::string bytes = testdata::BbsFixture::ReadFile(archive);
  // The folder goes before the result is judged, so a failed archive does not leave it behind.
  fs::remove_all(pattern);
  if (!problem.empty()) throw std::runtime_error("cannot make a ZIP archive: " + problem);
  return bytes;
}

Lines TicketLines(const Received& r) {
  const std::string bytes = Contents(r);
  uint32_t crc = fido::Crc32(bytes.data(), bytes.size());
  // Flipping one bit gives a value that differs from the real CRC whatever that is.
  if (r.wrongCrc) crc ^= 1;
  // Only the File line takes shownName; for B1 it reads "..\B1.ZIP" while Desc keeps "B1.ZIP". The
  // CRC is that of the real contents in either case.
  return {"Area " + std::string(r.area),
          "Origin 2:280/2",
          "From " + std::string(r.from),
          "File " + std::string(*r.shownName ? r.shownName : r.file),
          "Desc The file " + std::string(r.file),
          "Crc " + fido::HexText8(crc),
          "Created by the uplink's ticket program",
          "Path 2:280/2 1772697600 Thu Mar 05 08:00:00 2026",
          "Seenby 2:280/2",
          "Pw " + std::string(r.password)};
}

std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Packs the tickets marked inArchive, A1.TIC and A2.TIC, which BuildWorkload therefore does not
// put loose in the inbound.
const std::string& InboundArchive() {
  static const std::string bytes = [] {
    std::vector<std::pair<std::string, std::string>> tickets;
    for (const Received& r : Workload()) {
      if (r.inArchive) tickets.emplace_back(r.ticket, Joined(TicketLines(r)));
    }
    return ZipOf(tickets);
  }();
  return bytes;
}

}  // namespace

const std::vector<Received>& Workload() {
  using O = Outcome;
  // Designated initializers must follow the member order of Received. The links are indices into
  // kLinks, so {1, 2} means 2:280/3 and 2:280/4. Outcome, fileArea and links must agree with the
  // echo lines in BuildWorkload: NEWS, for example, is a KILL echo with one link, hence kForwarded
  // with {1}.
  static const std::vector<Received> workload = {
      {.ticket = "U1.TIC", .file = "U1.ZIP", .area = "UTILS", .outcome = O::kImported,
       .fileArea = 12, .links = {1, 2}, .withDiz = true},
      {.ticket = "U2.TIC", .file = "U2.ZIP", .area = "UTILS", .outcome = O::kImported,
       .size = 40000, .fileArea = 12, .links = {1, 2}},
      {.ticket = "U3.TIC", .file = "U3.LZH", .area = "UTILS", .outcome = O::kImported,
       .size = 3000, .fileArea = 12, .links = {1, 2}},
      {.ticket = "U4.TIC", .file = "U4.ARJ", .area = "utils", .outcome = O::kImported,
       .size = 70000, .fileArea = 12, .links = {1, 2}},
      {.ticket = "U5.TIC", .file = "U5.TXT", .area = "UTILS", .outcome = O::kImported,
       .size = 100, .fileArea = 12, .links = {1, 2}},
      {.ticket = "G1.TIC", .file = "G1.ZIP", .area = "GAMES", .outcome = O::kImported,
       .size = 5000, .fileArea = 13},
      {.ticket = "G2.TIC", .file = "G2.ZIP", .area = "GAMES", .outcome = O::kImported,
       .size = 6000, .fileArea = 13},
      {.ticket = "G3.TIC", .file = "G3.ZIP", .area = "GAMES", .outcome = O::kImported,
       .size = 7000, .fileArea = 13},
      {.ticket = "A1.TIC", .file = "A1.ZIP", .area = "UTILS", .outcome = O::kImported,
       .size = 8000, .fileArea = 12, .links = {1, 2}, .inArchive = true},
      {.ticket = "A2.TIC", .file = "A2.ZIP", .area = "GAMES", .outcome = O::kImported,
       .size = 9000, .fileArea = 13, .inArchive = true},
      {.ticket = "P1.TIC", .file = "P1.ZIP", .area = "PASS", .outcome = O::kHeld,
       .size = 10000, .links = {1, 2}},
      {.ticket = "P2.TIC", .file = "P2.ZIP", .area = "PASS", .outcome = O::kHeld,
       .size = 11000, .links = {1, 2}},
      {.ticket = "K1.TIC", .file = "K1.ZIP", .area = "GONE", .outcome = O::kKilled,
       .size = 1200},
      {.ticket = "N1.TIC", .file = "N1.ZIP", .area = "NEWS", .outcome = O::kForwarded,
       .size = 1300, .links = {1}},
      {.ticket = "M1.TIC", .file = "M1.ZIP", .area = "MYSTERY", .outcome = O::kLeft,
       .size = 1400},
      {.ticket = "C1.TIC", .file = "C1.ZIP", .area = "UTILS", .outcome = O::kLeft,
       .size = 1500, .wrongCrc = true},
      {.ticket = "O1.TIC", .file = "O1.ZIP", .area = "UTILS", .outcome = O::kOrphan},
      {.ticket = "W1.TIC", .file = "W1.ZIP", .area = "UTILS", .outcome = O::kSetAside,
       .size = 1600, .setAsideAs = "W1.SEC", .password = "wrong"},
      {.ticket = "S1.TIC", .file = "S1.ZIP", .area = "UTILS", .outcome = O::kSetAside,
       .size = 1700, .setAsideAs = "S1.SEC", .from = "2:280/9"},
      {.ticket = "B1.TIC", .file = "B1.ZIP", .area = "UTILS", .outcome = O::kSetAside,
       .size = 1800, .setAsideAs = "B1.BAD", .shownName = "..\\B1.ZIP"},
  };
  return workload;
}

std::string Contents(const Received& r) {
  if (!r.withDiz) return Pseudorandom(r.file, r.size);
  // Kept in a static so that the ticket's CRC, the inbound file and the later checks see identical
  // bytes. The archive ignores r.file and r.size, so entries with withDiz would share it; U1 is
  // the one that sets it.
  static const std::string zip =
      ZipOf({{"FILE_ID.DIZ", "A utility that comes\r\nwith its own description\r\n"},
             {"TOOL.EXE", Pseudorandom("TOOL.EXE", 20000)}});
  return zip;
}

std::string ReportAreaId(const testdata::BbsFixture& bbs, ReportBase base) {
  // JAM is named by its files' common path without an extension, Hudson by a three-digit board
  // followed by its folder.
  if (base == ReportBase::kJam) return "J" + bbs.SystemPath("ra/jam/area5");
  return "H" + std::string(kHudsonReportBoard) + bbs.SystemPath("ra/msgbase/");
}

std::string NetmailAreaId(const testdata::BbsFixture& bbs) {
  return "F" + bbs.SystemPath("netmail/");
}

void BuildWorkload(testdata::BbsFixture& bbs, ReportBase base, Requests requests) {
  for (uint16_t area : kFileAreas) bbs.AddFileArea(area);
  for (const char* kind : {"IDX", "HDR", "TXT"}) fs::create_directories(bbs.FileBaseDir() + kind);
  bbs.AddMsgArea(5, true);
  bbs.AddMsgArea(6, false);
  for (const Link& link : kLinks)
    bbs.AddLink(link.address, link.password, link.name, link.compression);
  bbs.SetDirective("!CRC", "ON");
  bbs.SetDirective("!TICKET", base == ReportBase::kJam ? kJamReport : kHudsonReport);
  if (requests == Requests::kFlowFiles) bbs.SetDirective("!BSO", bbs.SystemPath(kFlowRoot));
  // UTILS lists the sender 2:280/2 as well, but its entries expect only links 1 and 2, so a file
  // sent back to its origin shows up as a problem. MYSTERY has no echo line, which is why M1 is
  // left.
  bbs.AddEcho("UTILS 12 @2:280/2 @2:280/3 @2:280/4");
  bbs.AddEcho("GAMES 13");
  bbs.AddEcho("PASS @2:280/3 @2:280/4");
  bbs.AddEcho("GONE KILL");
  bbs.AddEcho("NEWS KILL @2:280/3");
  bbs.WriteAll();

  for (const Received& r : Workload()) {
    // An orphan gets its ticket but no file.
    if (r.outcome != Outcome::kOrphan) bbs.AddFile(r.file, Contents(r));
    if (!r.inArchive) bbs.AddTicket(r.ticket, TicketLines(r));
  }
  bbs.AddFile(kAllticsInbound, InboundArchive());
}

}  // namespace crash
