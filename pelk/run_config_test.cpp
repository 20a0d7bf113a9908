// pelk and mirt over the PELK.CFG a sysop writes: each mistake named in one line (on standard
// error and in PELK.LOG), a run that cannot do its job stopped before it touches a ticket, and
// the configuration's folder as the place of its relative paths and of the programs' files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_problems.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using testdata::RunResult;
using Names = std::vector<std::string>;

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A system whose inbound holds a ticket for an echo of two links, so that any run that went
// ahead would move, copy or delete something.
struct TicketWaiting {
  TicketWaiting() {
    bbs.AddFileArea(12);
    for (const char* kind : {"IDX", "HDR", "TXT"})
      std::filesystem::create_directories(bbs.FileBaseDir() + kind);
    bbs.WriteRaFiles();
    bbs.AddFile("FOO.ZIP", "hello");
    bbs.AddTicket("FOO.TIC", {"Area UTILS", "File FOO.ZIP", "Desc Greeting", "From 2:280/2",
                              "Seenby 2:280/2", "Pw secret"});
    for (const char* link : {"out/2/", "out/3/"})
      std::filesystem::create_directories(bbs.Root() + link);
  }
  BbsFixture bbs;
};

struct Mistake {
  const char* what;
  std::string config;  // the whole file
  std::string line;    // what standard error and PELK.LOG say of it
  int exitCode;
};

const std::string kAddress = "!ADDRESS 2:280/1\r\n";
const std::string kNetmail = "!NETMAIL netmail/\r\n";
const std::string kLinks =
    "!LINK 2:280/2 secret out/2/ TIC Jan Link\r\n!LINK 2:280/3 pw3 out/3/ TIC Jim\r\n"
    "UTILS 12 @2:280/2 @2:280/3\r\n";

TEST(ConfigMistake, EachIsNamedAndOneThatStopsTheRunTouchesNothing) {
  const int stop = config::kExitConfigRefused;
  const std::vector<Mistake> mistakes = {
      {"an empty PELK.CFG", "", "PELK.CFG: no inbound line", stop},
      {"the inbound is the root", "/\r\n" + kAddress + kNetmail + kLinks,
       "PELK.CFG line 1: the inbound / is a root folder", stop},
      {"no !NETMAIL", "inbound/\r\n" + kAddress + kLinks, "PELK.CFG: no !NETMAIL line", stop},
      {"a misspelt !NETMAIL", "inbound/\r\n" + kAddress + "!NETMIAL netmail/\r\n" + kLinks,
       "PELK.CFG line 3: unknown keyword !NETMIAL (ignored)", stop},
      {"a misspelt !ADDRESS", "inbound/\r\n!ADRESS 2:280/1\r\n" + kNetmail + kLinks,
       "PELK.CFG: no !ADDRESS line", stop},
      {"an unreadable !ADDRESS", "inbound/\r\n!ADDRESS 2:28O/1\r\n" + kNetmail + kLinks,
       "PELK.CFG line 2: !ADDRESS 2:28O/1 is no address", stop},
      {"a link line without its password",
       "inbound/\r\n" + kAddress + kNetmail + "!LINK 2:280/3 out/3/ TIC Jim Link\r\n" + kLinks,
       "PELK.CFG line 4: !LINK 2:280/3 out/3/ TIC Jim Link: the password out/3/ looks like a "
       "folder",
       stop},
      // Lines pelk passes over keep the run going: it does its job all the same.
      {"an unknown keyword", "inbound/\r\n" + kAddress + kNetmail + "!SECRUE OFF\r\n" + kLinks,
       "PELK.CFG line 4: unknown keyword !SECRUE (ignored)", 0},
      {"a switch neither ON nor OFF",
       "inbound/\r\n" + kAddress + kNetmail + "!DIZ OF\r\n" + kLinks,
       "PELK.CFG line 4: !DIZ OF is neither ON nor OFF (taken as ON)", 0},
  };
  for (const Mistake& mistake : mistakes) {
    SCOPED_TRACE(mistake.what);
    TicketWaiting system;
    const BbsFixture& bbs = system.bbs;
    WriteText(bbs.Root() + "PELK.CFG", mistake.config);
    const RunResult r = bbs.RunPelk();
    EXPECT_EQ(r.exitCode, mistake.exitCode) << r.err;
    EXPECT_NE(r.err.find("pelk: " + mistake.line), std::string::npos) << r.err;
    EXPECT_TRUE(Contains(bbs.LogLines(), "!! " + mistake.line));
    if (mistake.exitCode == 0) continue;
    EXPECT_NE(r.err.find(" the run; nothing was moved or deleted\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(BbsFixture::List(bbs.InboundDir()), (Names{"FOO.TIC", "FOO.ZIP"}));
    EXPECT_EQ(BbsFixture::List(bbs.Root() + "out/3/"), Names{});
    EXPECT_EQ(BbsFixture::List(bbs.NetmailDir()), Names{});
    EXPECT_EQ(BbsFixture::List(bbs.FileAreaDir(12)), Names{});
  }
}

// mirt reads the same file and stops at the same mistakes, and one of its own (it finds its
// requests in the netmail folder), before it rewrites anything.
TEST(ConfigMistake, MirtNamesThemAndLeavesTheFileAsItIs) {
  const std::vector<Mistake> mistakes = {
      {"no !NETMAIL", "inbound/\r\n" + kAddress + "UTILS 12\r\n",
       "mirt: PELK.CFG: no !NETMAIL line, and mirt finds its requests there", 0},
      {"a link line without its password",
       "inbound/\r\n" + kAddress + kNetmail + "!LINK 2:280/3 out/3/ TIC Jim Link\r\n",
       "mirt: PELK.CFG line 4: !LINK 2:280/3 out/3/ TIC Jim Link: the password out/3/ looks like "
       "a folder",
       0},
  };
  for (const Mistake& mistake : mistakes) {
    SCOPED_TRACE(mistake.what);
    TicketWaiting system;
    const BbsFixture& bbs = system.bbs;
    WriteText(bbs.Root() + "PELK.CFG", mistake.config);
    const RunResult r = bbs.Run("mirt");
    EXPECT_EQ(r.exitCode, config::kExitConfigRefused) << r.err;
    EXPECT_NE(r.err.find(mistake.line), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("mirt: PELK.CFG: the mistake above stops the run"), std::string::npos)
        << r.err;
    EXPECT_EQ(BbsFixture::ReadFile(bbs.Root() + "PELK.CFG"), mistake.config);
  }
}

// A shell command's exit code, its output and error in one text.
int Shell(const std::string& command, std::string& output) {
  const std::string file = std::filesystem::temp_directory_path() / "pelk-run-config-shell.out";
  const int raw = std::system((command + " >'" + file + "' 2>&1").c_str());
  output = BbsFixture::ReadFile(file);
  std::filesystem::remove(file);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The man pages' example, started from another folder: the configuration's relative paths and
// the programs' own files are in the folder that holds it.
TEST(ConfigFolder, TheManPagesExampleRunsFromAnyFolder) {
  TicketWaiting system;
  const BbsFixture& bbs = system.bbs;
  const std::string text = "inbound/\r\n" + kAddress + kNetmail + kLinks;
  WriteText(bbs.Root() + "PELK.CFG", text);
  const std::string elsewhere = bbs.Root() + "elsewhere/";
  std::filesystem::create_directories(elsewhere);
  const std::string bin = PELK_BIN_DIR;
  std::string output;
  const std::string config = "'" + bbs.Root() + "PELK.CFG'";
  const int code = Shell("cd '" + elsewhere + "' && export FIDO_CLOCK='" +
                             BbsFixture::kDefaultClock + "' && RA='" + bbs.RaDir() + "' '" + bin +
                             "/pelk' " + config + " && '" + bin + "/mirt' " + config,
                         output);
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(BbsFixture::List(bbs.InboundDir()), Names{});
  EXPECT_EQ(BbsFixture::List(bbs.Root() + "out/3/").size(), 2u);  // the file and its ticket
  EXPECT_EQ(BbsFixture::List(bbs.FileAreaDir(12)), Names{"FOO.ZIP"});
  EXPECT_FALSE(BbsFixture::List(bbs.NetmailDir()).empty());
  EXPECT_TRUE(Contains(bbs.LogLines(), "Pelk fired up."));
  EXPECT_EQ(BbsFixture::List(elsewhere), Names{});
  // mirt had nothing to change: the paths stay as the sysop wrote them.
  EXPECT_NE(BbsFixture::ReadFile(bbs.Root() + "PELK.CFG").find("out/3/ TIC Jim"),
            std::string::npos);
}

TEST(PelkCommandLine, AnUnknownOptionOrASecondArgumentIsAUsageError) {
  TicketWaiting system;
  const BbsFixture& bbs = system.bbs;
  bbs.WriteConfig();
  for (const Names& args : {Names{"PELK.CFG", "extra"}, Names{"--bogus"}, Names{"-v"}}) {
    const RunResult r = bbs.RunPelk(args);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_EQ(r.err.rfind("Usage: pelk [CONFIG]\n", 0), 0u) << r.err;
  }
  EXPECT_EQ(BbsFixture::List(bbs.InboundDir()), (Names{"FOO.TIC", "FOO.ZIP"}));
  EXPECT_FALSE(BbsFixture::Exists(bbs.Root() + "PELK.LOG"));
}

}  // namespace
}  // namespace pelk
