// The status screen: a blue panel with the ticket, file and area in hand, the description, a
// status line and the last notable message.
//
// Every operation writes into an 80×25 grid of code page 437 characters, which tests read. When
// the screen is attached to a terminal, the same changes are drawn there with ANSI escape
// sequences (frame characters as Unicode on a UTF-8 terminal), and the terminal is left clean
// when the screen goes; under cron, or on a terminal smaller than the grid, nothing is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pelk/terminal.h"

namespace pelk {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

enum class DescType { kLine, kLongDesc, kFileIdDiz };

class Screen {
 public:
  // A screen that only keeps its grid.
  Screen() = default;
  // A screen that also draws on the terminal.
  explicit Screen(Terminal terminal);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void DrawScreen();
  // Draws the grid again as it stands, after a child program may have written on the terminal.
  void Redraw();
  void ShowTicketName(const std::string& text);
  void ShowFileName(const std::string& text);
  void ShowArea(const std::string& text);
  void ShowDescType(DescType kind);
  void ShowStatus(const std::string& text);
  void ShowMessage(const std::string& text);
  // Word-wraps the text (at most 90 characters) into the description window.
  void ShowDescription(const std::string& text);
  // Moves the cursor to the start of the panel's next line (an empty log line does this).
  void NewLine();

  // The grid, for tests: one row (1..25) as 80 characters, or one cell; screen coordinates.
  std::string Row(int row) const;
  char At(int column, int row) const;
  uint8_t ColorAt(int column, int row) const;

 private:
  struct Cell {
    char ch = ' ';
    uint8_t color = 0x07;
  };
  // A rectangle of the screen, columns and rows 1-based and inclusive.
  struct Window {
    int left, top, right, bottom;
  };

  void Fill(const Window& area, uint8_t color);
  void PutText(int column, int row, const std::string& text, uint8_t color);
  enum class Field { kTicketName, kFileName, kArea, kDescType, kStatus, kMessage, kCount };
  // Writes a field: blanks its columns, then the text from its start column.
  void WriteField(Field field, int blankFrom, int blankTo, int row, int textColumn,
                  const std::string& text);
  void DrawBox(int left, int top, int right, int bottom);
  // Writes one line at the window cursor, wrapping at the window's edge and scrolling it.
  void WriteLineInWindow(const Window& window, const std::string& text);
  void ScrollUp(const Window& window);
  void Emit(const Window& area);

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> grid_{};
  Window window_{1, 1, kScreenColumns, kScreenRows};  // the output window
  int cursorColumn_ = 1;                              // within the output window
  int cursorRow_ = 1;
  // The last screen column each field's text reached, so that a shorter text leaves no tail.
  std::array<int, static_cast<size_t>(Field::kCount)> shownEnd_{};
  Terminal terminal_;
};

}  // namespace pelk
