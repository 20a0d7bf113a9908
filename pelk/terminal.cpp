#include "pelk/terminal.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pelk {
namespace {

// Unicode code points of code page 437's upper half, eight a row from 80h.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Text-mode colour numbers in ANSI order.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendUtf8(std::string& out, char16_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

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
      AppendUtf8(out, kCp437High[c - 0x80]);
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
