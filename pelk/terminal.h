// Drawing the status screen on a terminal with ANSI escape sequences.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

class Terminal {
 public:
  // A terminal that draws nothing.
  Terminal() = default;
  // Standard output, when it is a terminal; otherwise a terminal that draws nothing.
  static Terminal StandardOutput();

  bool Active() const { return active_; }
  // Writes code page 437 text at a screen position (1-based) in a text-mode colour
  // (background in the high nibble); control characters are shown as "?".
  void Put(int column, int row, const std::string& text, uint8_t color);
  void ClearAll();
  void MoveCursor(int column, int row);
  // Leaves the cursor below the screen with the terminal's own colours.
  void Release();

 private:
  Terminal(bool active, bool utf8) : active_(active), utf8_(utf8) {}
  bool active_ = false;
  bool utf8_ = false;
};

}  // namespace pelk
