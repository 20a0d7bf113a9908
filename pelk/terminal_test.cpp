// pelk on a real terminal: tmux panes of two sizes, and what is left on them once pelk is gone.
#include "pelk/terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/run_lock.h"
#include "dos/run_lock.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testdata::BbsFixture;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool TmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A tmux server of its own with one pane of a chosen size, where a stand-in shell prints a line,
// runs pelk, and prints a prompt; everything the pane was sent is kept.
class TmuxPane {
 public:
  TmuxPane(const BbsFixture& bbs, int columns, int rows, const std::string& pelkArgs)
      : dir_(fs::temp_directory_path() /
             ("pelk_pane_" + std::to_string(::getpid()) + "_" + std::to_string(++count_))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string tmux = Tmux();
    std::ofstream(dir_ / "pane.sh")
        << tmux << " wait-for go\n"
        << "printf 'earlier output\\n'\n"
        << "cd " << bbs.Root() << "\n"
        // The stand-in shell keeps its own notes ("Terminated") to itself; pelk's errors show.
        << "exec 3>&2 2>/dev/null\n"
        << "sh -c 'echo $$ > \"$0\"; exec \"$@\" 2>&3' " << Path("pid") << " env FIDO_CLOCK='"
        << BbsFixture::kDefaultClock << "' RA=" << bbs.SystemPath("ra")
        << " LANG=C.UTF-8 PELK_LOCK_WAIT=30 " << PELK_BIN_DIR << "/pelk " << pelkArgs << "\n"
        << "echo $? > " << Path("exit") << "\n"
        << "printf 'prompt$'\n"
        << tmux << " wait-for -S finished\n"
        << "exec sleep 60\n";
    Run(tmux + " new-session -d -s pane -x " + std::to_string(columns) + " -y " +
        std::to_string(rows) + " 'sh " + Path("pane.sh") + "'");
    Run(tmux + " pipe-pane -O -t pane 'cat > " + Path("drawn") + "'");
    Run(tmux + " wait-for -S go");
  }
  ~TmuxPane() {
    std::system((Tmux() + " kill-server 2>/dev/null").c_str());
    fs::remove_all(dir_);
  }

  // Waits until pelk has drawn its panel; false when it never did.
  bool WaitForPanel() const {
    for (int i = 0; i < 1000 && Drawn().find("PELK Ver.") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Drawn().find("PELK Ver.") != std::string::npos;
  }
  // How much pelk has written once it has written nothing more for a while.
  size_t SettledLength() const {
    size_t length = Drawn().size();
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Drawn().size() == length) break;
      length = Drawn().size();
    }
    return length;
  }
  bool Signal(int signalNumber) const {
    return ::kill(std::stoi(ReadText(dir_ / "pid")), signalNumber) == 0;
  }
  // Makes the pane smaller; true once pelk's terminal has the new size.
  bool Resize(int columns, int rows) const {
    const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
    Run(Tmux() + " resize-window -t pane -x " + std::to_string(columns) + " -y " +
        std::to_string(rows));
    for (int i = 0; i < 500 && Format("#{pane_width}x#{pane_height}") != size; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Format("#{pane_width}x#{pane_height}") == size;
  }
  // Waits for the prompt; false when it never came.
  bool WaitForPrompt() const { return Run("timeout 60 " + Tmux() + " wait-for finished"); }

  std::string Drawn() const { return ReadText(dir_ / "drawn"); }
  int ExitCode() const { return std::stoi(ReadText(dir_ / "exit")); }
  // The pane's text with wrapped lines joined, and with colours as escape sequences.
  std::string Text() const { return Output("capture-pane -p -J -e -t pane"); }
  std::vector<std::string> Rows() const { return SplitLines(Output("capture-pane -p -t pane")); }
  std::string Format(const std::string& format) const {
    return SplitLines(Output("display-message -p -t pane '" + format + "'")).at(0);
  }

 private:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Tmux() const { return "tmux -f /dev/null -S " + Path("socket"); }
  bool Run(const std::string& command) const { return std::system(command.c_str()) == 0; }
  std::string Output(const std::string& tmuxCommand) const {
    Run(Tmux() + " " + tmuxCommand + " > " + Path("output"));
    return ReadText(dir_ / "output");
  }

  static inline int count_ = 0;
  fs::path dir_;
};

// Nothing more than WriteAll's system.
void PlainSystem(BbsFixture&) {}

// A ticket of an unknown area stays, so the held ticket of its name does too, and pelk warns on
// standard error while its panel is up.
void HeldTicketKept(BbsFixture& bbs) {
  bbs.AddLink("2:280/2", "secret", "Jan Link");
  bbs.AddFile("FOO.ZIP", "data");
  bbs.AddTicket("PE000001.TIC", {"Area NOSUCH", "File FOO.ZIP", "From 2:280/2", "Pw secret"});
  bbs.AddFile("PE000001.XTC", "Area PASS\r\n");
}

// What happens to a run that waits for the run lock, once its panel is drawn.
enum class Meanwhile { kNothing, kInterrupt, kTerminate, kShrink };

struct PaneCase {
  const char* name;
  int columns, rows;
  void (*prepare)(BbsFixture&);
  const char* pelkArgs;
  Meanwhile meanwhile;
  int exitCode;
  const char* printed;  // what the one line pelk leaves holds, or "" for no line
};

void PrintTo(const PaneCase& c, std::ostream* out) { *out << c.name; }

class PelkOnTerminal : public testing::TestWithParam<PaneCase> {};

// Below 80×25 nothing is drawn at all; at 80×25 the panel is drawn and then gone. Either way the
// shell's earlier output is there, then pelk's line when it stops on an error, then the prompt
// with the cursor shown after it and the terminal's own colours.
TEST_P(PelkOnTerminal, LeavesTheTerminalClean) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const PaneCase& c = GetParam();
  BbsFixture bbs;
  c.prepare(bbs);
  bbs.WriteAll();
  // The run waits for this lock while something happens to it.
  dos::RunLock lock;
  if (c.meanwhile != Meanwhile::kNothing) config::TakeRunLock(lock, bbs.Root() + "PELK.CFG");

  TmuxPane pane(bbs, c.columns, c.rows, c.pelkArgs);
  size_t shrunkAt = std::string::npos;
  switch (c.meanwhile) {
    case Meanwhile::kNothing:
      break;
    case Meanwhile::kInterrupt:
      ASSERT_TRUE(pane.WaitForPanel());
      ASSERT_TRUE(pane.Signal(SIGINT));
      break;
    case Meanwhile::kTerminate:
      ASSERT_TRUE(pane.WaitForPanel());
      ASSERT_TRUE(pane.Signal(SIGTERM));
      break;
    case Meanwhile::kShrink:
      ASSERT_TRUE(pane.WaitForPanel());
      ASSERT_TRUE(pane.Resize(70, 20));
      shrunkAt = pane.SettledLength();
      lock.Release();  // the run goes on, on a terminal too small for its panel
      break;
  }
  ASSERT_TRUE(pane.WaitForPrompt());
  EXPECT_EQ(pane.ExitCode(), c.exitCode);

  // Once pelk has left the panel it writes only plain lines.
  const std::string drawn = pane.Drawn();
  // Colours reset, the panel cleared, the shell's screen back, the cursor shown.
  const std::string leaving = "\x1b[0m\x1b[2J\x1b[H\x1b[?1049l\x1b[?25h";
  const size_t left = drawn.rfind(leaving);
  if (c.columns >= 80 && c.rows >= 25) {
    EXPECT_NE(drawn.find("PELK Ver."), std::string::npos);
    ASSERT_NE(left, std::string::npos);
    EXPECT_EQ(drawn.find('\x1b', left + leaving.size()), std::string::npos) << drawn.substr(left);
    // Made too small, it draws nothing more: leaving is the first thing it writes.
    if (shrunkAt != std::string::npos) {
      EXPECT_EQ(drawn.find('\x1b', shrunkAt), left);
    }
  } else {
    EXPECT_EQ(drawn.find('\x1b'), std::string::npos) << drawn;
  }

  const std::string text = pane.Text();
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;  // no colour left behind
  std::vector<std::string> expected = {"earlier output", "prompt$"};
  const std::vector<std::string> lines = SplitLines(text);
  if (*c.printed != '\0') {
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(lines[1].rfind("pelk: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(c.printed), std::string::npos) << lines[1];
    expected.insert(expected.begin() + 1, lines[1]);
  }
  EXPECT_EQ(lines, expected) << text;

  EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag} #{cursor_x}"), "0 1 7");
  const std::vector<std::string> rows = pane.Rows();
  const size_t cursorRow = std::stoul(pane.Format("#{cursor_y}"));
  ASSERT_LT(cursorRow, rows.size());
  EXPECT_EQ(rows[cursorRow], "prompt$");
}

INSTANTIATE_TEST_SUITE_P(
    Panes, PelkOnTerminal,
    testing::Values(
        PaneCase{"SmallRun", 70, 20, PlainSystem, "", Meanwhile::kNothing, 0, ""},
        PaneCase{"SmallError", 70, 20, PlainSystem, "missing.cfg", Meanwhile::kNothing, 2,
                 "open missing.cfg: error 2"},
        PaneCase{"SmallWarning", 70, 20, HeldTicketKept, "", Meanwhile::kNothing, 0,
                 "PE000001.XTC kept: "},
        PaneCase{"FullRun", 80, 25, PlainSystem, "", Meanwhile::kNothing, 0, ""},
        PaneCase{"FullError", 80, 25, PlainSystem, "missing.cfg", Meanwhile::kNothing, 2,
                 "open missing.cfg: error 2"},
        PaneCase{"FullWarning", 80, 25, HeldTicketKept, "", Meanwhile::kNothing, 0,
                 "PE000001.XTC kept: "},
        PaneCase{"FullInterrupted", 80, 25, PlainSystem, "", Meanwhile::kInterrupt,
                 128 + SIGINT, ""},
        PaneCase{"FullTerminated", 80, 25, PlainSystem, "", Meanwhile::kTerminate,
                 128 + SIGTERM, ""},
        PaneCase{"FullMadeSmall", 80, 25, HeldTicketKept, "", Meanwhile::kShrink, 0,
                 "PE000001.XTC kept: "}),
    [](const testing::TestParamInfo<PaneCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pelk
