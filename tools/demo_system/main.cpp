// demo_system: makes the sample BBS that `make demo` runs pelk and mirt on. RemoteAccess's files,
// PELK.CFG and the received tickets are built by the test systems' builder, in DOS paths below
// drive C:, so the whole tree can live anywhere: DOS_DRIVE_C names its folder.
//
//   demo_system DEMODIR PAYLOADDIR
//
// PAYLOADDIR holds the received files (FOO.ZIP, NODEDIFF.ZIP, PASSOVER.ZIP, STRANGER.ZIP); each
// gets a ticket in the inbound with its CRC-32.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fidoutil/crc32.h"
#include "fidoutil/number_text.h"
#include "testdata/fixture.h"

namespace {

namespace fs = std::filesystem;
using testdata::BbsFixture;

constexpr const char* kOwnAddress = "2:280/1";
constexpr const char* kUplink = "2:280/2";
constexpr const char* kUplinkPassword = "URSULA";
constexpr const char* kLink = "2:280/3";
constexpr const char* kLinkPassword = "JANPW";

// One received file and the ticket that came with it.
struct Arrival {
  const char* ticket;
  const char* file;
  const char* area;
  const char* from;
  const char* password;
  std::vector<std::string> description;
};

const std::vector<Arrival> kArrivals = {
    {"FOO.TIC", "FOO.ZIP", "UTILS", kUplink, kUplinkPassword, {"Desc Foo utility"}},
    {"NODEDIFF.TIC",
     "NODEDIFF.ZIP",
     "NODELIST",
     kLink,
     kLinkPassword,
     {"Desc Nodelist difference", "LDesc Nodelist difference for day 005", "LDesc of zone 2"}},
    {"PASSOVER.TIC", "PASSOVER.ZIP", "PASSTHRU", kUplink, kUplinkPassword, {"Desc Passed on"}},
    // From a system that is no link: the ticket is set aside, the file stays.
    {"STRANGER.TIC", "STRANGER.ZIP", "UTILS", "2:280/99", "GUESS", {"Desc Who knows"}},
};

void AddArrival(const BbsFixture& bbs, const Arrival& a, const std::string& payloadDir) {
  const std::string contents = BbsFixture::ReadFile(payloadDir + "/" + a.file);
  if (contents.empty()) throw std::runtime_error(std::string("no payload file ") + a.file);
  bbs.AddFile(a.file, contents);
  std::vector<std::string> lines = {std::string("Area ") + a.area, std::string("Origin ") + a.from,
                                    std::string("From ") + a.from, std::string("File ") + a.file};
  lines.insert(lines.end(), a.description.begin(), a.description.end());
  lines.push_back("Crc " + fido::HexText8(fido::Crc32(contents.data(), contents.size())));
  lines.push_back("Created by the sample system's links");
  lines.push_back(std::string("Path ") + a.from + " 1767225600 Thu Jan 01 00:00:00 2026 UTC");
  lines.push_back(std::string("Seenby ") + a.from);
  lines.push_back(std::string("Pw ") + a.password);
  bbs.AddTicket(a.ticket, lines);
}

int Run(const std::string& demoDir, const std::string& payloadDir) {
  BbsFixture bbs(testdata::PathStyle::kDos);
  bbs.SetAddress(kOwnAddress);
  bbs.AddFileArea(1);
  bbs.AddFileArea(2);
  bbs.AddMsgArea(1);        // Hudson
  bbs.AddMsgArea(2, true);  // JAM: the report goes here
  bbs.SetDirective("!CRC", "ON");
  bbs.SetDirective("!VERIFY", "ON");
  bbs.SetDirective("!TICKET", "2 Sysop");
  bbs.SetDirective("!UPLINK", std::string(kUplink) + " FIXPW FileFix");
  bbs.AddLink(kUplink, kUplinkPassword, "Ursula Uplink", "ZIP");
  bbs.AddLink(kLink, kLinkPassword, "Jan Link", "TIC");
  bbs.AddEcho(std::string("UTILS 1 @") + kUplink + " @" + kLink);
  bbs.AddEcho(std::string("NODELIST 2 @") + kUplink + " @" + kLink);
  bbs.AddEcho(std::string("PASSTHRU @") + kUplink + " @" + kLink);
  for (const Arrival& a : kArrivals) AddArrival(bbs, a, payloadDir);
  bbs.WriteAll();
  // RA makes these when the sysop sets up the file database; pelk expects them.
  for (const char* kind : {"IDX", "HDR", "TXT"}) fs::create_directories(bbs.FileBaseDir() + kind);
  fs::copy(bbs.Root(), demoDir, fs::copy_options::recursive);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: demo_system DEMODIR PAYLOADDIR\n", stderr);
    return 1;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo_system: %s\n", e.what());
    return 1;
  }
}
