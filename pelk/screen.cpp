#include "pelk/screen.h"

#include <algorithm>
#include <utility>

#include "fidoutil/text.h"

namespace pelk {
namespace {

constexpr uint8_t kBlack = 0x07;
constexpr uint8_t kPanelColor = 0x1F;  // white on blue

// The panel, in screen coordinates; field positions below are within it.
constexpr int kPanelLeft = 19, kPanelTop = 3, kPanelRight = 60, kPanelBottom = 21;
// The description window, in screen coordinates.
constexpr int kDescLeft = 27, kDescTop = 10, kDescRight = 59, kDescBottom = 14;

constexpr size_t kMaxDescription = 90;
constexpr size_t kDescWrap = 30;  // a description line breaks at a space at or before this position

constexpr char kFrameTopLeft = '\xDA', kFrameTopRight = '\xBF', kFrameBottomLeft = '\xC0',
               kFrameBottomRight = '\xD9', kFrameHorizontal = '\xC4', kFrameVertical = '\xB3';

// Keeps the first `cut` characters of a text longer than `longest`.
std::string CutWhenLonger(const std::string& text, size_t longest, size_t cut) {
  return text.size() > longest ? fido::CutTo(text, cut) : text;
}

}  // namespace

Screen::Screen(Terminal terminal) : terminal_(std::move(terminal)) {}

void Screen::DrawScreen() {
  terminal_.ClearAll();
  window_ = {1, 1, kScreenColumns, kScreenRows};
  Fill(window_, kBlack);
  window_ = {kPanelLeft, kPanelTop, kPanelRight, kPanelBottom};
  Fill(window_, kPanelColor);
  shownEnd_.fill(0);
  DrawBox(12, 1, 29, 3);
  PutText(14, 2, "PELK Ver. 2.00", kPanelColor);
  DrawBox(2, 15, 41, 17);
  PutText(2, 5, "File:", kPanelColor);
  PutText(22, 5, "Area:", kPanelColor);
  PutText(2, 6, "TIC:", kPanelColor);
  PutText(22, 6, "Dtyp:", kPanelColor);
  PutText(2, 8, "Descr:", kPanelColor);
  PutText(2, 12, "Status:", kPanelColor);
  PutText(15, 14, "Last message:", kPanelColor);
  Emit({1, 1, kScreenColumns, kScreenRows});
}

void Screen::Redraw() {
  Emit({1, 1, kScreenColumns, kScreenRows});
  terminal_.MoveCursor(window_.left + cursorColumn_ - 1, window_.top + cursorRow_ - 1);
}

void Screen::ShowTicketName(const std::string& text) {
  WriteField(Field::kTicketName, 7, 19, 6, 8, text);
}

void Screen::ShowFileName(const std::string& text) {
  WriteField(Field::kFileName, 7, 19, 5, 8, text);
}

void Screen::ShowArea(const std::string& text) {
  WriteField(Field::kArea, 27, 38, 5, 28, CutWhenLonger(text, 38, 35));
}

void Screen::ShowDescType(DescType kind) {
  const char* text = kind == DescType::kLine       ? "Line"
                     : kind == DescType::kLongDesc ? "LDesc"
                                                   : "FILE_ID.DIZ";
  WriteField(Field::kDescType, 27, 38, 6, 28, text);
}

void Screen::ShowStatus(const std::string& text) {
  WriteField(Field::kStatus, 10, 40, 12, 10, CutWhenLonger(text, 29, 29));
}

void Screen::ShowMessage(const std::string& text) {
  WriteField(Field::kMessage, 3, 38, 16, 3, CutWhenLonger(text, 38, 35));
}

void Screen::ShowDescription(const std::string& description) {
  const Window panel = window_;
  window_ = {kDescLeft, kDescTop, kDescRight, kDescBottom};
  Fill(window_, kPanelColor);
  cursorColumn_ = 1;
  cursorRow_ = 1;
  std::string text = fido::CutTo(description, kMaxDescription);
  // Break at the last space within the first 30 characters while the text is longer than that
  // and has a space there; a longer word stays whole and the window wraps it.
  for (;;) {
    size_t firstSpace = text.find(' ');
    if (text.size() <= kDescWrap || firstSpace == std::string::npos || firstSpace + 1 >= kDescWrap)
      break;
    size_t lastSpace = text.rfind(' ', kDescWrap - 1);
    WriteLineInWindow(window_, text.substr(0, lastSpace));
    text = text.substr(lastSpace + 1);
  }
  WriteLineInWindow(window_, text);
  Emit(window_);
  window_ = panel;
  cursorColumn_ = 1;
  cursorRow_ = 1;
}

void Screen::NewLine() {
  cursorColumn_ = 1;
  if (cursorRow_ <= window_.bottom - window_.top) ++cursorRow_;
  terminal_.MoveCursor(window_.left, window_.top + cursorRow_ - 1);
}

std::string Screen::Row(int row) const {
  std::string text;
  for (const Cell& cell : grid_.at(row - 1)) text += cell.ch;
  return text;
}

char Screen::At(int column, int row) const { return grid_.at(row - 1).at(column - 1).ch; }

uint8_t Screen::ColorAt(int column, int row) const {
  return grid_.at(row - 1).at(column - 1).color;
}

void Screen::Fill(const Window& area, uint8_t color) {
  for (int row = area.top; row <= area.bottom; ++row)
    for (int column = area.left; column <= area.right; ++column)
      grid_[row - 1][column - 1] = {' ', color};
}

// Writes at a position of the output window on one screen row; what passes the screen's right
// edge is not shown, so a long text never runs into another field.
void Screen::PutText(int column, int row, const std::string& text, uint8_t color) {
  int screenRow = window_.top + row - 1;
  int screenColumn = window_.left + column - 1;
  if (screenRow < 1 || screenRow > kScreenRows) return;
  for (char ch : text) {
    if (screenColumn > kScreenColumns) break;
    grid_[screenRow - 1][screenColumn - 1] = {ch, color};
    ++screenColumn;
  }
  cursorColumn_ = column + static_cast<int>(text.size());
  cursorRow_ = row;
}

// Blanks the field's columns, and whatever its previous text covered beyond them, then writes.
void Screen::WriteField(Field field, int blankFrom, int blankTo, int row, int textColumn,
                        const std::string& text) {
  const int screenRow = window_.top + row - 1;
  int& shownEnd = shownEnd_[static_cast<size_t>(field)];
  const int blankEnd = std::max(window_.left + blankTo - 1, shownEnd);
  Fill({window_.left + blankFrom - 1, screenRow, std::min(blankEnd, kPanelRight), screenRow},
       kPanelColor);
  if (blankEnd > kPanelRight) Fill({kPanelRight + 1, screenRow, blankEnd, screenRow}, kBlack);
  PutText(textColumn, row, text, kPanelColor);
  shownEnd =
      std::min(window_.left + textColumn + static_cast<int>(text.size()) - 2, kScreenColumns);
  Emit({window_.left + std::min(blankFrom, textColumn) - 1, screenRow, std::max(blankEnd, shownEnd),
        screenRow});
}

void Screen::DrawBox(int left, int top, int right, int bottom) {
  std::string horizontal(right - left - 1, kFrameHorizontal);
  PutText(left, top, kFrameTopLeft + horizontal + kFrameTopRight, kPanelColor);
  for (int row = top + 1; row < bottom; ++row) {
    PutText(left, row, std::string(1, kFrameVertical), kPanelColor);
    PutText(right, row, std::string(1, kFrameVertical), kPanelColor);
  }
  PutText(left, bottom, kFrameBottomLeft + horizontal + kFrameBottomRight, kPanelColor);
}

// The cursor wraps and the window scrolls only when a character is to be written past the
// edge, so a window of five rows shows five lines.
void Screen::WriteLineInWindow(const Window& window, const std::string& text) {
  const int width = window.right - window.left + 1;
  const int height = window.bottom - window.top + 1;
  for (char ch : text) {
    if (cursorColumn_ > width) {
      cursorColumn_ = 1;
      ++cursorRow_;
    }
    if (cursorRow_ > height) {
      ScrollUp(window);
      cursorRow_ = height;
    }
    grid_[window.top + cursorRow_ - 2][window.left + cursorColumn_ - 2] = {ch, kPanelColor};
    ++cursorColumn_;
  }
  cursorColumn_ = 1;
  ++cursorRow_;
}

// A cut description needs at most five rows; scrolling keeps anything longer inside the window.
void Screen::ScrollUp(const Window& window) {
  for (int row = window.top; row < window.bottom; ++row)
    for (int column = window.left; column <= window.right; ++column)
      grid_[row - 1][column - 1] = grid_[row][column - 1];
  for (int column = window.left; column <= window.right; ++column)
    grid_[window.bottom - 1][column - 1] = {' ', kPanelColor};
}

// Draws a rectangle of the grid on the terminal, one run of equal colour at a time.
void Screen::Emit(const Window& area) {
  if (!terminal_.Active()) return;
  for (int row = area.top; row <= area.bottom; ++row) {
    int column = area.left;
    while (column <= area.right) {
      uint8_t color = grid_[row - 1][column - 1].color;
      std::string run;
      int start = column;
      while (column <= area.right && grid_[row - 1][column - 1].color == color)
        run += grid_[row - 1][column++ - 1].ch;
      terminal_.Put(start, row, run, color);
    }
  }
}

}  // namespace pelk
