// pelk with !BSO and Debian's binkd: our binkd sends what pelk put in a link's flow file when the
// link's binkd polls it, and pelk on the link's side imports the file. Both mailers run on the
// loopback of a network namespace of their own, so nothing outside can reach them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/spawn.h"
#include "dos/test_dir.h"
#include "fidoutil/crc32.h"
#include "fidoutil/number_text.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using Names = std::vector<std::string>;

constexpr const char* kBinkd = "/usr/sbin/binkd";
constexpr const char* kContents = "the file the echo carries";

// Runs the program with its output and errors in `output`; its exit status, or -1.
int RunProgram(const std::vector<std::string>& args, const std::string& output) {
  int status = -1;
  dos::Redirections r;
  r.output = output;
  r.error = output;
  if (!dos::Spawn(args[0], args, r, "", status).Ok()) return -1;
  return status;
}

// The way into a network namespace of our own: as root, or mapped to root when unprivileged.
std::vector<std::string> NamespaceCommand(const dos::TestDir& dir) {
  const std::vector<std::vector<std::string>> ways = {{"unshare", "--net"},
                                                      {"unshare", "--net", "--map-root-user"}};
  for (const std::vector<std::string>& way : ways) {
    std::vector<std::string> probe = way;
    probe.insert(probe.end(), {"ip", "link", "set", "lo", "up"});
    if (RunProgram(probe, dir / "probe.out") == 0) return way;
  }
  return {};
}

// A binkd configuration: the outbound root as !BSO names it, the inbound pelk reads.
std::string BinkdConfig(const std::string& name, const std::string& address,
                        const std::string& bsoRoot, const std::string& inbound, int port,
                        const std::string& peer, int peerPort, const dos::TestDir& dir) {
  std::string root = bsoRoot;
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  return "log " + (dir / (name + ".log")) + "\nloglevel 6\n"
         "domain fidonet " + root + " 2\n"
         "address " + address + "@fidonet\n"
         "sysname \"" + name + "\"\nlocation \"loopback\"\nsysop \"Sysop\"\n"
         "nodeinfo 115200,TCP,BINKP\n"
         "iport " + fido::NumberText(port) + "\n"
         "pid-file " + (dir / (name + ".pid")) + "\n"
         "inbound " + inbound + "\ninbound-nonsecure " + inbound + "\n"
         "temp-inbound " + (dir / (name + "-partial")) + "\n"
         "node " + peer + "@fidonet 127.0.0.1:" + fido::NumberText(peerPort) + " sessionpw\n";
}

uint32_t CrcLine(const std::string& ticket) {
  const size_t at = ticket.find("\r\nCrc ");
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(ticket.substr(at + 6, 8),
                                                                         nullptr, 16));
}

TEST(Binkd, AFileForwardedIntoTheFlowFilesReachesTheLinkAndIsImportedThere) {
  if (access(kBinkd, X_OK) != 0) GTEST_SKIP() << "binkd is not installed (Debian package binkd)";
  dos::TestDir dir;
  const std::vector<std::string> unshare = NamespaceCommand(dir);
  if (unshare.empty()) {
    GTEST_SKIP() << "no network namespace may be made here (unshare --net): "
                 << dir.Read("probe.out");
  }

  // Our system forwards FOO.ZIP from 2:280/2 to 2:280/3 on hold.
  BbsFixture ours;
  ours.AddLink("2:280/2", "secret", "Jan Two");
  const std::string outbound = ours.AddLink("2:280/3", "pw3", "Jim Three");
  ours.SetDirective("!BSO", ours.SystemPath("bso"));
  std::filesystem::create_directories(ours.HostPath("bso"));
  ours.AddEcho("UTILS @2:280/2 @2:280/3");
  ours.AddFile("FOO.ZIP", kContents);
  const std::string crc = fido::HexText8(fido::Crc32(kContents, std::strlen(kContents)));
  ours.AddTicket("FOO.TIC", {"Area UTILS", "File FOO.ZIP", "Desc Greeting", "Crc " + crc,
                             "From 2:280/2", "Seenby 2:280/2", "Pw secret"});
  ours.WriteAll();
  const testdata::RunResult forwarded = ours.RunPelk();
  ASSERT_EQ(forwarded.exitCode, 0) << forwarded.err;
  const std::string flowFile = ours.HostPath("bso/01180003.hlo");
  ASSERT_TRUE(BbsFixture::Exists(flowFile));

  // The link 2:280/3 imports UTILS into its area 12, checking the CRC.
  BbsFixture theirs;
  theirs.SetAddress("2:280/3");
  theirs.AddLink("2:280/1", "pw3", "Our Sysop");
  theirs.AddFileArea(12);
  for (const char* kind : {"IDX", "HDR", "TXT"}) {
    std::filesystem::create_directories(theirs.FileBaseDir() + kind);
  }
  theirs.SetDirective("!CRC", "ON");
  theirs.AddEcho("UTILS 12 @2:280/1");
  theirs.WriteAll();

  dir.Write("ours.cfg", BinkdConfig("ours", "2:280/1", ours.HostPath("bso"), ours.InboundDir(),
                                    24554, "2:280/3", 24555, dir));
  dir.Write("theirs.cfg", BinkdConfig("theirs", "2:280/3", theirs.HostPath("bso"),
                                      theirs.InboundDir(), 24555, "2:280/1", 24554, dir));
  for (const char* folder : {"ours-partial", "theirs-partial"}) dir.MakeDir(folder);
  std::filesystem::create_directories(theirs.HostPath("bso"));
  // Our binkd answers; the link's polls it once and ends when the session has.
  dir.Write("exchange.sh",
            "ip link set lo up || exit 2\n"
            "binkd -s '" + (dir / "ours.cfg") + "' &\n"
            "server=$!\n"
            "trap 'kill $server; wait $server' EXIT\n"
            "for i in $(seq 100); do [ -s '" + (dir / "ours.pid") + "' ] && break; sleep 0.1; "
            "done\n"
            "timeout 30 binkd -p -P 2:280/1 '" + (dir / "theirs.cfg") + "'\n");
  std::vector<std::string> exchange = unshare;
  exchange.insert(exchange.end(), {"bash", dir / "exchange.sh"});
  ASSERT_EQ(RunProgram(exchange, dir / "exchange.out"), 0)
      << dir.Read("exchange.out") << dir.Read("ours.log") << dir.Read("theirs.log");

  const std::string logs = dir.Read("ours.log") + dir.Read("theirs.log");
  const Names received = BbsFixture::List(theirs.InboundDir());
  ASSERT_EQ(received, (Names{"FOO.ZIP", "PE464707.TIC"})) << logs;
  const std::string file = BbsFixture::ReadFile(theirs.InboundDir() + "FOO.ZIP");
  EXPECT_EQ(file, kContents);
  EXPECT_EQ(CrcLine(BbsFixture::ReadFile(theirs.InboundDir() + "PE464707.TIC")),
            fido::Crc32(file.data(), file.size()));
  // binkd deleted what it sent and the flow file it sent it from.
  EXPECT_FALSE(BbsFixture::Exists(flowFile)) << logs;
  EXPECT_EQ(BbsFixture::List(outbound), Names{}) << logs;
  EXPECT_EQ(BbsFixture::List(ours.HostPath("bso")), Names{}) << logs;

  const testdata::RunResult imported = theirs.RunPelk();
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(BbsFixture::List(theirs.FileAreaDir(12)), Names{"FOO.ZIP"});
  EXPECT_EQ(BbsFixture::List(theirs.InboundDir()), Names{});
  EXPECT_EQ(BbsFixture::ReadFile(theirs.FileAreaDir(12) + "FOO.ZIP"), kContents);
}

}  // namespace
}  // namespace pelk
