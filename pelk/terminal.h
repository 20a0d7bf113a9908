// Drawing the status screen on a terminal with ANSI escape sequences.
//
// The screen is drawn only on a terminal of at least 80×25, on its alternate screen, and no more
// once the terminal is made smaller than that. While it is drawn, what pelk writes to standard
// error on that terminal waits, so it neither lands in the panel nor vanishes with it; leaving
// (at the end, on an error, on a terminal made too small, or on SIGINT, SIGTERM, SIGHUP or
// SIGQUIT) restores the shell's screen with the cursor shown and the colours reset, and the lines
// that waited follow. Lines still waiting when a signal ends the run are not shown.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

class Terminal {
 public:
  // A terminal that draws nothing.
  Terminal() = default;
  // Standard output, when it is a terminal that can hold the screen; otherwise a terminal that
  // draws nothing.
  static Terminal StandardOutput();
  // One owner leaves the terminal: a moved-from terminal draws nothing.
  Terminal(Terminal&& other) noexcept;
  Terminal& operator=(Terminal&& other) noexcept;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() { Release(); }

  bool Active() const { return active_; }
  // Writes code page 437 text at a screen position (1-based) in a text-mode colour
  // (background in the high nibble); control characters are shown as "?".
  void Put(int column, int row, const std::string& text, uint8_t color);
  void ClearAll();
  void MoveCursor(int column, int row);
  // Restores the terminal as it was before the screen, then shows what waited for standard error.
  void Release();

 private:
  Terminal(bool active, bool utf8) : active_(active), utf8_(utf8) {}
  void Enter();
  // Active, once a change of the terminal's size is looked at.
  bool Drawing();
  bool active_ = false;
  bool utf8_ = false;
};

}  // namespace pelk
