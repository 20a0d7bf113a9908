// Drawing into the VGA's unchained pages the way the show does: pixels plane by plane, whole
// bytes through the latches, the plasma, the gradient lines and glyph cells.
#pragma once

#include <array>
#include <cstdint>

#include "intro/machine.h"

namespace intro {

inline constexpr uint16_t kPageA = 0x0000;
inline constexpr uint16_t kPageB = 0x4000;
inline constexpr uint16_t kSheetPage = 0x8000;
inline constexpr uint16_t kBackgroundPage = 0xC000;
inline constexpr int kPageBytes = 16000;
inline constexpr int kPlasmaTop = 19;
inline constexpr int kPlasmaBottom = 180;
inline constexpr int kCellSize = 16;

class Painter {
 public:
  explicit Painter(Machine& machine);

  void SetMapMask(uint8_t mask);
  void SetWriteMode(uint8_t mode);
  void SetStartAddress(uint16_t offset);
  void SetDac(int index, Rgb colour);
  void PutPixel(uint16_t page, int x, int y, uint8_t colour);
  // Copies bytes of all four planes through the latches (write mode 1 for the copy).
  void CopyBytes(uint16_t from, uint16_t to, int count);
  // The 16 × 16 cell of glyph code `code` on the sheet, copied to (x, y) of a page.
  void CopyCell(uint8_t code, uint16_t page, int x, int y);
  // Rows [first, first + count) of one page into another.
  void CopyRows(uint16_t fromPage, uint16_t toPage, int first, int count, int toFirst);
  void FillWindow(uint8_t value);
  // A full-width line of 80 bytes of shimmer colours, rising from 192 or falling from 207.
  void ShimmerLine(uint16_t page, int row, bool rising);
  // Plasma of frame counter t into rows 19 … 180 of a page.
  void Plasma(uint16_t page, uint8_t t, const std::array<int8_t, 256>& sine);

 private:
  Machine& machine_;
};

// The plasma colour of a byte column (counted 80 … 1 from the left) and row (162 … 1 from the top).
uint8_t PlasmaColour(const std::array<int8_t, 256>& sine, uint8_t t, int c, int r);

}  // namespace intro
