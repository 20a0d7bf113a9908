/*
 * Turns code page 437 text and text-mode colours into ANSI sequences on standard output.
 * StandardOutput decides once whether to draw and whether UTF-8 may be sent; the drawing methods
 * then do nothing on an inactive terminal. Release makes the terminal inactive, so it has to come
 * last.
 */
#include "pelk/terminal.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

void WriteOut(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

Terminal Terminal::StandardOutput() {
  const char* term = std::getenv("TERM");
  bool canDraw = isatty(STDOUT_FILENO) == 1 && term != nullptr && std::string_view(term) != "dumb";
  return Terminal(canDraw, LocaleIsUtf8());
}

void Terminal::Put(int column, int row, const std::string& text, uint8_t color) {
  if (!active_) return;
  std::string out = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  // Colour 0x1F has foreground 7 with the bright bit and background 1, which gives 90 + 7 and 40 +
  // 4, so "0;97;44". The top bit of the background is dropped.
  int foreground = color & 0x07;
  int background = (color >> 4) & 0x07;
  out += "\x1b[0;" + std::to_string(((color & 0x08) ? 90 : 30) + kAnsiColor[foreground]) + ";" +
         std::to_string(40 + kAnsiColor[background]) + "m";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Sent as it is, an escape or line feed in the text would move the cursor or change the
    // terminal's state.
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
  if (active_) WriteOut("\x1b[0m\x1b[2J\x1b[H");
}

void Terminal::MoveCursor(int column, int row) {
  if (active_) WriteOut("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void Terminal::Release() {
  if (!active_) return;
  WriteOut("\x1b[0m\x1b[26;1H\n");
  active_ = false;
}

}  // namespace pelk
