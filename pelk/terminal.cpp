#include "pelk/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>

#include "fidoutil/cp437.h"

namespace pelk {
namespace {

// Text-mode colour numbers in ANSI order.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Without a UTF-8 terminal, frames become ASCII and other high characters "?".
char AsciiFallback(unsigned char c) {
  switch (c) {
    case 0xC4:
      return '-';
    case 0xB3:
      return '|';
    case 0xDA:
    case 0xBF:
    case 0xC0:
    case 0xD9:
      return '+';
    default:
      return '?';
  }
}

bool LocaleIsUtf8() {
  // The first variable that is set and not empty decides, even against a later one: LC_ALL=C with
  // LANG=en_US.UTF-8 gives false.
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string text(value);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
  }
  return false;
}

// The panel's size.
constexpr int kNeededColumns = 80, kNeededRows = 25;

// The alternate screen keeps the shell's screen; colours reset, the screen cleared and the cursor
// at home first for a terminal that has none, then the cursor shown.
constexpr char kEnterSequence[] = "\x1b[?1049h";
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[2J\x1b[H\x1b[?1049l\x1b[?25h";

// The signals that end a run from outside; each leaves the terminal clean first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previousActions[std::size(kEndingSignals)];
struct sigaction previousResizeAction;

// Set when the terminal's size changed; the next drawing looks at the size again.
volatile sig_atomic_t sizeChanged = 0;

// Standard error waits here while the screen is drawn on the same terminal.
char stderrBuffer[64 * 1024];
bool stderrWaits = false;

bool LargeEnough() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  return size.ws_col >= kNeededColumns && size.ws_row >= kNeededRows;
}

// Only what is safe in a signal handler: one write, then the signal again with its own action.
void LeaveOnSignal(int signalNumber) {
  ssize_t ignored = write(STDOUT_FILENO, kLeaveSequence, sizeof kLeaveSequence - 1);
  (void)ignored;
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void NoteSizeChange(int) { sizeChanged = 1; }

void CatchSignals() {
  struct sigaction action {};
  action.sa_handler = LeaveOnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], nullptr, &previousActions[i]);
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (previousActions[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &action, nullptr);
  }
  // Restarted, so that a resize never fails a file operation or a wait.
  struct sigaction resize {};
  resize.sa_handler = NoteSizeChange;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sizeChanged = 0;
  sigaction(SIGWINCH, &resize, &previousResizeAction);
}

void RestoreSignals() {
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  sigaction(SIGWINCH, &previousResizeAction, nullptr);
}

void WriteOut(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

Terminal Terminal::StandardOutput() {
  const char* term = std::getenv("TERM");
  const bool canDraw = isatty(STDOUT_FILENO) == 1 && term != nullptr &&
                       std::string_view(term) != "dumb" && LargeEnough();
  Terminal terminal(canDraw, LocaleIsUtf8());
  if (canDraw) terminal.Enter();
  return terminal;
}

Terminal::Terminal(Terminal&& other) noexcept
    : active_(std::exchange(other.active_, false)), utf8_(other.utf8_) {}

Terminal& Terminal::operator=(Terminal&& other) noexcept {
  if (this != &other) {
    Release();
    active_ = std::exchange(other.active_, false);
    utf8_ = other.utf8_;
  }
  return *this;
}

// Nothing has gone to standard error yet, so its buffering may still change.
void Terminal::Enter() {
  CatchSignals();
  if (isatty(STDERR_FILENO) == 1) {
    stderrWaits = std::setvbuf(stderr, stderrBuffer, _IOFBF, sizeof stderrBuffer) == 0;
  }
  WriteOut(kEnterSequence);
}

// A terminal made smaller than the screen ends the drawing for the rest of the run, as one that
// small at the start would have had none.
bool Terminal::Drawing() {
  if (active_ && sizeChanged != 0) {
    sizeChanged = 0;
    if (!LargeEnough()) Release();
  }
  return active_;
}

void Terminal::Put(int column, int row, const std::string& text, uint8_t color) {
  if (!Drawing()) return;
  std::string out = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  int foreground = color & 0x07;
  int background = (color >> 4) & 0x07;
  out += "\x1b[0;" + std::to_string(((color & 0x08) ? 90 : 30) + kAnsiColor[foreground]) + ";" +
         std::to_string(40 + kAnsiColor[background]) + "m";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (utf8_) {
      fido::AppendCp437AsUtf8(out, c);
    } else {
      out += AsciiFallback(c);
    }
  }
  WriteOut(out);
}

void Terminal::ClearAll() {
  if (Drawing()) WriteOut("\x1b[0m\x1b[2J\x1b[H");
}

void Terminal::MoveCursor(int column, int row) {
  if (Drawing()) WriteOut("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void Terminal::Release() {
  if (!active_) return;
  // Signals first: a handler leaving once more would clear the shell's screen.
  RestoreSignals();
  WriteOut(kLeaveSequence);
  active_ = false;
  // The buffer stays the stream's; later lines reach the terminal at the latest at exit.
  if (stderrWaits) std::fflush(stderr);
}

}  // namespace pelk
