#include "pelk/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "dos/ended_process_id.h"
#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/run_lock.h"
#include "dos/scoped_env.h"
#include "pelk/archivers.h"
#include "pelk/hand_made_zip.h"
#include "testdata/fixture.h"
#include "version/version.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using testdata::PathStyle;
using testdata::RunResult;

// FIDO_CLOCK of the fixture: 5 March 2026, 09:05.
constexpr const char* kStamp = "03/05/26 09:05: ";

std::vector<std::string> Stamped(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  // An empty text stands for the blank line that closes a run in the log, which carries no time
  // stamp.
  for (const std::string& text : texts) lines.push_back(text.empty() ? "" : kStamp + text);
  return lines;
}

// The summary of a run that read no ticket; its seconds are "S".
constexpr const char* kNothingDone =
    "Done: 0 tickets read, 0 imported, 0 forwarded, 0 refused, 0 kept, S s";

// PELK.LOG's lines, each Done line's seconds (which no clock fixes) written "S".
std::vector<std::string> LogLines(const BbsFixture& bbs) {
  static const std::regex seconds(R"((: Done: .*, )[0-9]+\.[0-9] s$)");
  std::vector<std::string> lines = bbs.LogLines();
  for (std::string& line : lines) line = std::regex_replace(line, seconds, "$1S s");
  return lines;
}

// The stop line on standard error, as the log has it.
std::string StopLine(const RunResult& r) { return r.err.substr(0, r.err.find('\n')); }

class PelkRun : public testing::TestWithParam<PathStyle> {};

TEST_P(PelkRun, EmptyInboundLogsStartAndBlankLine) {
  BbsFixture bbs(GetParam());
  bbs.AddFileArea(1);
  bbs.AddMsgArea(1);
  bbs.WriteAll();
  RunResult r = bbs.RunPelk();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");  // not a terminal: nothing is drawn
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(LogLines(bbs), Stamped({"Pelk fired up.", kNothingDone, ""}));
  EXPECT_TRUE(BbsFixture::ReadFile(bbs.Root() + "PELK.LOG").ends_with(" s\r\n\r\n"));
}

TEST_P(PelkRun, HeldTicketsBecomeTicketsForTheNextRun) {
  BbsFixture bbs(GetParam());
  bbs.WriteAll();
  bbs.AddFile("PE000001.XTC", "Area PASS\r\n");
  bbs.AddFile("pe000002.xtc", "Area PASS2\r\n");
  bbs.AddFile("KEEP.ZIP", "data");
  RunResult r = bbs.RunPelk();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The stem keeps its case while the new extension is upper case: pe000002.xtc becomes
  // pe000002.TIC.
  EXPECT_EQ(BbsFixture::List(bbs.InboundDir()),
            (std::vector<std::string>{"KEEP.ZIP", "PE000001.TIC", "pe000002.TIC"}));
  EXPECT_EQ(BbsFixture::ReadFile(bbs.InboundDir() + "PE000001.TIC"), "Area PASS\r\n");
}

// A ticket of an area nobody knows stays in the inbound; the held ticket of the same name must
// not replace it.
TEST_P(PelkRun, AHeldTicketWhoseNameIsTakenStaysHeld) {
  BbsFixture bbs(GetParam());
  bbs.AddLink("2:280/2", "secret", "Jan Link");
  bbs.WriteAll();
  bbs.AddFile("FOO.ZIP", "data");
  bbs.AddTicket("PE000001.TIC", {"Area NOSUCH", "File FOO.ZIP", "From 2:280/2", "Pw secret"});
  bbs.AddFile("PE000001.XTC", "Area PASS\r\n");
  RunResult r = bbs.RunPelk();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("PE000001.XTC kept"), std::string::npos) << r.err;
  EXPECT_EQ(bbs.UnloggedLines(r.err), std::vector<std::string>{});
  EXPECT_EQ(BbsFixture::List(bbs.InboundDir()),
            (std::vector<std::string>{"FOO.ZIP", "PE000001.TIC", "PE000001.XTC"}));
  EXPECT_EQ(BbsFixture::ReadFile(bbs.InboundDir() + "PE000001.XTC"), "Area PASS\r\n");
}

TEST_P(PelkRun, TheLogGrowsAcrossRuns) {
  BbsFixture bbs(GetParam());
  bbs.WriteAll();
  ASSERT_EQ(bbs.RunPelk().exitCode, 0);
  bbs.SetClock("2026-03-06 23:59:00");
  ASSERT_EQ(bbs.RunPelk().exitCode, 0);
  EXPECT_EQ(
      LogLines(bbs),
      (std::vector<std::string>{
          kStamp + std::string("Pelk fired up."), kStamp + std::string(kNothingDone), "",
          "03/06/26 23:59: Pelk fired up.", "03/06/26 23:59: " + std::string(kNothingDone), ""}));
}

// Gives each TEST_P two instances, whose names end in UnixPaths and DosPaths.
INSTANTIATE_TEST_SUITE_P(Styles, PelkRun, testing::Values(PathStyle::kUnix, PathStyle::kDos),
                         [](const testing::TestParamInfo<PathStyle>& info) {
                           return info.param == PathStyle::kUnix ? "UnixPaths" : "DosPaths";
                         });

TEST(PelkRun, RaNotSetOrEmptyStopsWithOne) {
  for (const testdata::EnvChanges& env :
       {testdata::EnvChanges{{"RA", std::nullopt}}, testdata::EnvChanges{{"RA", ""}}}) {
    BbsFixture bbs;
    bbs.WriteAll();
    RunResult r = bbs.RunPelk({}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "pelk: RA is not set; set RA to the RemoteAccess folder, the one holding CONFIG.RA\n");
    EXPECT_EQ(LogLines(bbs), Stamped({"Pelk fired up.", "!! RA Environment variable not set.",
                                      StopLine(r), kNothingDone, ""}));
  }
}

// Each log line reaches the file at once: a crash before the third change (creating the log and
// its first line are the first two) keeps that line.
TEST(PelkRun, ACrashKeepsTheLogLinesWrittenBeforeIt) {
  BbsFixture bbs;
  bbs.WriteAll();
  RunResult r = bbs.RunPelk({}, {{"RA", std::nullopt}, {"DOS_FAULT", "crash=3"}});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.exitCode, 1);
  EXPECT_EQ(LogLines(bbs), Stamped({"Pelk fired up."}));
}

// A run that finds another holding the run lock waits for it to end; after the wait it gives up
// with one line and an exit code of its own, having changed nothing.
TEST(PelkRun, ASecondRunWaitsForTheFirstAndGivesUpAfterTheWait) {
  BbsFixture bbs;
  bbs.WriteAll();
  bbs.AddFile("PE000001.XTC", "Area PASS\r\n");
  const std::string lockPath = bbs.Root() + "PELK.LCK";
  dos::RunLock first;
  ASSERT_TRUE(first.Acquire(lockPath, std::chrono::milliseconds(0)).Ok());

  RunResult r = bbs.RunPelk({}, {{"PELK_LOCK_WAIT", "1"}});
  EXPECT_EQ(r.exitCode, 75);
  const std::string line = "another run holds " + lockPath + "; try again when it has ended";
  EXPECT_EQ(r.err, "pelk: " + line + "\n");
  EXPECT_EQ(LogLines(bbs), Stamped({"Pelk fired up.", "pelk: " + line, kNothingDone, ""}));
  EXPECT_EQ(BbsFixture::List(bbs.InboundDir()), std::vector<std::string>{"PE000001.XTC"});

  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    first.Release();
  });
  r = bbs.RunPelk();
  ending.join();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(BbsFixture::List(bbs.InboundDir()), std::vector<std::string>{"PE000001.TIC"});
}

// What a stopped run left under temporary names is removed by the next run, folder by folder;
// files of other names stay, a temporary of another form or of a running program included.
TEST(PelkRun, TheTemporariesOfAStoppedRunAreRemovedAndNothingElse) {
  BbsFixture bbs;
  const std::string out = bbs.AddLink("2:280/2", "secret", "Jan Link");
  bbs.WriteAll();
  const std::string ended = "~PE" + std::to_string(dos::EndedProcessId());
  const std::string running = "~PE1-AAAAAA.TMP";  // init's: a process that runs
  for (const char* name : {"-AAAAAA.TMP", "-BBBBBB.TMP"}) bbs.AddFile(ended + name, "");
  for (const char* name : {"PETICKET.TMP", "Q7ZK2MAB.TMP", "~PE1X-AAAAAA.TMP"})
    bbs.AddFile(name, "someone else's");
  std::ofstream(bbs.NetmailDir() + ended + "-CCCCCC.TMP") << "a cut message";
  std::ofstream(bbs.NetmailDir() + running) << "being written";
  std::ofstream(out + ended + "-DDDDDD.TMP") << "a cut ticket";

  const RunResult r = bbs.RunPelk();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(BbsFixture::List(bbs.InboundDir()),
            (std::vector<std::string>{"PETICKET.TMP", "Q7ZK2MAB.TMP", "~PE1X-AAAAAA.TMP"}));
  EXPECT_EQ(BbsFixture::List(bbs.NetmailDir()), std::vector<std::string>{running});
  EXPECT_EQ(BbsFixture::List(out), std::vector<std::string>{});
  EXPECT_EQ(LogLines(bbs),
            Stamped({"Pelk fired up.",
                     "Removed 2 temporary files a stopped run left in " + bbs.InboundDir(),
                     "Removed 1 temporary file a stopped run left in " + bbs.NetmailDir(),
                     "Removed 1 temporary file a stopped run left in " + out, kNothingDone, ""}));
}

TEST(PelkRun, MissingConfigurationStopsWithTwo) {
  BbsFixture bbs;
  bbs.WriteRaFiles();
  RunResult r = bbs.RunPelk();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err,
            "pelk: open PELK.CFG: error 2 (file not found); name the configuration file as pelk's "
            "argument, or start pelk in the folder that holds it\n");
  EXPECT_EQ(LogLines(bbs), Stamped({"Pelk fired up.", StopLine(r), kNothingDone, ""}));
}

TEST(PelkRun, MissingRaFolderStopsWithThree) {
  BbsFixture bbs;
  bbs.WriteAll();
  RunResult r = bbs.RunPelk({}, {{"RA", bbs.Root() + "NORA"}});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("NORA: error 3 (path not found); set RA to the RemoteAccess folder"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(LogLines(bbs), Stamped({"Pelk fired up.", StopLine(r), kNothingDone, ""}));
}

TEST(PelkRun, MissingInboundStopsWithThree) {
  BbsFixture bbs;
  bbs.WriteAll();
  // Removed after WriteAll, so the configuration still names an inbound that no longer exists.
  std::filesystem::remove_all(bbs.InboundDir());
  RunResult r = bbs.RunPelk();
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("inbound/: error 3 (path not found); the first line of PELK.CFG that is "
                       "not a comment names the inbound"),
            std::string::npos)
      << r.err;
}

TEST(PelkRun, UnmappedDriveNamesTheVariable) {
  BbsFixture bbs(PathStyle::kDos);
  bbs.WriteAll();
  // Takes away the mapping that the DOS style paths of this fixture need.
  RunResult r = bbs.RunPelk({}, {{"DOS_DRIVE_C", std::nullopt}});
  // 15 is the DOS error for an invalid drive.
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_NE(r.err.find("DOS_DRIVE_C"), std::string::npos) << r.err;
}

TEST(PelkRun, TheFirstArgumentNamesTheConfiguration) {
  BbsFixture bbs;
  bbs.WriteRaFiles();
  bbs.WriteConfig("other.cfg");
  EXPECT_EQ(bbs.RunPelk({"other.cfg"}).exitCode, 0);
  EXPECT_EQ(bbs.RunPelk({bbs.Root() + "other.cfg"}).exitCode, 0);
  EXPECT_EQ(bbs.RunPelk({"missing.cfg"}).exitCode, 2);
}

TEST(PelkRun, HelpAndVersion) {
  BbsFixture bbs;
  RunResult help = bbs.RunPelk({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: pelk [CONFIG]\n", 0), 0u) << help.out;
  RunResult version = bbs.RunPelk({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, version::VersionLine("pelk") + "\n");
  EXPECT_FALSE(BbsFixture::Exists(bbs.Root() + "PELK.LOG"));
}

TEST(PelkRun, DrawsTheScreenOnlyOnATerminal) {
  BbsFixture bbs;
  bbs.WriteAll();
  RunResult utf8 = bbs.RunOnTerminal("pelk", {{"LANG", "C.UTF-8"}});
  if (utf8.exitCode == -1) GTEST_SKIP() << "util-linux script is not installed";
  EXPECT_EQ(utf8.exitCode, 0) << utf8.out;
  // The escape sequence that clears the screen.
  EXPECT_NE(utf8.out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(utf8.out.find("\xE2\x94\x8C\xE2\x94\x80"),
            std::string::npos);  // a frame corner and line
  EXPECT_NE(utf8.out.find("PELK Ver. 2.00"), std::string::npos);

  RunResult plain = bbs.RunOnTerminal("pelk", {{"LANG", "C"}});
  EXPECT_EQ(plain.exitCode, 0) << plain.out;
  // Outside a UTF-8 locale the frame is drawn with ASCII characters.
  EXPECT_NE(plain.out.find("+----"), std::string::npos);
  // 0xC4 is the screen grid's own byte for a horizontal line; it must not reach the terminal
  // untranslated.
  EXPECT_EQ(plain.out.find('\xC4'), std::string::npos);

  RunResult dumb = bbs.RunOnTerminal("pelk", {{"TERM", "dumb"}});
  EXPECT_EQ(dumb.exitCode, 0);
  // A dumb terminal must receive no escape sequences at all.
  EXPECT_EQ(dumb.out.find("\x1b["), std::string::npos);
}

// The current directory as the system call gives it.
std::string CurrentDirectory() {
  std::string current;
  return dos::CurrentDir(current).Ok() ? current : "";
}

// Watches the current directory from a thread of its own, as pelk's own threads would see it,
// until it is stopped; keeps every other directory it saw.
class DirectoryWatch {
 public:
  DirectoryWatch() : expected_(CurrentDirectory()), thread_([this] { Watch(); }) {}
  ~DirectoryWatch() { Stop(); }
  std::vector<std::string> Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  void Watch() {
    while (!stop_) {
      const std::string current = CurrentDirectory();
      if (current != expected_ && (seen_.empty() || seen_.back() != current)) {
        seen_.push_back(current);
      }
    }
  }
  const std::string expected_;
  std::vector<std::string> seen_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// In process, so that the current directory can be watched while pelk works: every path of
// PELK.CFG and RA is relative, an ARJ ALLTICS archive is unpacked and a link's tickets packed by
// the arj program, and a FILE_ID.DIZ is read. The relative paths count from the start folder,
// which stays the current directory throughout; the attach names the archive by its full path.
TEST(RunPelk, RelativePathsCountFromTheStartFolderWhichNeverChanges) {
  BbsFixture bbs;
  bbs.AddLink("2:280/2", "secret", "Jan Two");
  const std::string out = bbs.AddLink("2:280/3", "pw3", "Jim Three", "ARJ");
  bbs.AddFileArea(12);
  for (const char* kind : {"IDX", "HDR", "TXT"}) (void)dos::MakeDir(bbs.FileBaseDir() + kind);
  bbs.AddEcho("UTILS 12 @2:280/3");
  bbs.AddFile("FOO.ZIP", HandMadeZip({{"FILE_ID.DIZ", "A tool\r\n"}}));
  bbs.AddTicket("FOO.TIC", {"Area UTILS", "File FOO.ZIP", "From 2:280/2", "Pw secret"});
  bbs.WriteAll();
  std::string relative = bbs.ConfigText();
  for (size_t at; (at = relative.find(bbs.Root())) != std::string::npos;) {
    relative.erase(at, bbs.Root().size());
  }
  std::ofstream(bbs.Root() + "PELK.CFG", std::ios::binary | std::ios::trunc) << relative;
  Screen screen;
  ASSERT_EQ(PackArchive(screen, ArchiverKind::kArj, bbs.InboundDir() + "ALLTICS.001",
                        bbs.InboundDir(), {"FOO.TIC"})
                .names,
            std::vector<std::string>{"FOO.TIC"});
  std::filesystem::remove(bbs.InboundDir() + "FOO.TIC");

  const std::string before = CurrentDirectory();
  ASSERT_EQ(dos::ChangeDir(bbs.Root()).Code(), 0);
  dos::ScopedEnv ra("RA", "ra/");
  dos::ScopedEnv clock("FIDO_CLOCK", BbsFixture::kDefaultClock);
  DirectoryWatch watch;
  int exitCode = -1;
  std::string failure;
  try {
    exitCode = RunPelk({}, screen);
  } catch (const dos::IoError& e) {
    failure = e.what();
  }
  const std::vector<std::string> seen = watch.Stop();
  const std::string after = CurrentDirectory();
  ASSERT_EQ(dos::ChangeDir(before).Code(), 0);

  EXPECT_EQ(failure, "");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(after, bbs.Root());
  EXPECT_EQ(seen, std::vector<std::string>{});
  const std::vector<std::string> log = LogLines(bbs);
  EXPECT_NE(std::find(log.begin(), log.end(), std::string(kStamp) + ">> Unpacking ALLTICS.001"),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), std::string(kStamp) + "      ...Using FILE_ID.DIZ"),
            log.end());
  EXPECT_TRUE(BbsFixture::Exists(bbs.FileAreaDir(12) + "FOO.ZIP"));
  EXPECT_EQ(BbsFixture::List(bbs.InboundDir()), std::vector<std::string>{});
  EXPECT_EQ(BbsFixture::List(out), (std::vector<std::string>{"ALLTICS.005", "FOO.ZIP"}));
  std::string netmail;
  for (const std::string& name : BbsFixture::List(bbs.NetmailDir())) {
    netmail += BbsFixture::ReadFile(bbs.NetmailDir() + name);
  }
  EXPECT_NE(netmail.find(out + "ALLTICS.005"), std::string::npos);
}

// A run stopped by a failure leaves the current directory as it was, and the screen drawn.
TEST(RunPelk, AFailureLeavesTheCurrentDirectory) {
  BbsFixture bbs;
  bbs.WriteAll();
  const std::string before = CurrentDirectory();
  ASSERT_EQ(dos::ChangeDir(bbs.Root()).Code(), 0);
  dos::ScopedEnv ra("RA", (bbs.Root() + "NORA").c_str());
  dos::ScopedEnv clock("FIDO_CLOCK", BbsFixture::kDefaultClock);
  Screen screen;
  EXPECT_THROW(RunPelk({}, screen), dos::IoError);
  const std::string after = CurrentDirectory();
  ASSERT_EQ(dos::ChangeDir(before).Code(), 0);
  EXPECT_EQ(after, bbs.Root());
  EXPECT_EQ(screen.Row(16).substr(32, 13), "Last message:");  // the screen was drawn
}

// RA's reader shows nothing itself: the run tells the sysop that it reads RA's files.
TEST(RunPelk, ShowsThatItReadsRasFiles) {
  BbsFixture bbs;
  bbs.WriteAll();
  std::string before;
  ASSERT_EQ(dos::CurrentDir(before).Code(), 0);
  setenv("RA", bbs.RaDir().c_str(), 1);
  setenv("FIDO_CLOCK", BbsFixture::kDefaultClock, 1);
  Screen screen;
  ASSERT_EQ(dos::ChangeDir(bbs.Root()).Code(), 0);
  EXPECT_EQ(RunPelk({}, screen), 0);
  EXPECT_EQ(screen.Row(14).substr(27, 19), "Reading MESSAGES.RA");  // nothing came after it
  unsetenv("RA");
  unsetenv("FIDO_CLOCK");
  ASSERT_EQ(dos::ChangeDir(before).Code(), 0);
}

}  // namespace
}  // namespace pelk
