/*
 * Draws by port and memory writes to the emulated VGA, where one byte offset addresses four
 * neighbouring pixels, one in each plane. A map mask picks the planes a write reaches, and write
 * mode 1 moves whole groups of four through the latches. Both settings live in the machine and
 * outlast a call, so the drawing methods set the mask they need and CopyBytes puts write mode 0
 * back. Cell and row copies are all built on CopyBytes.
 */
#include "intro/painter.h"

#include "intro/tables.h"

namespace intro {
namespace {

constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr uint16_t kDacWriteIndex = 0x3C8, kDacData = 0x3C9;

}  // namespace

Painter::Painter(Machine& machine) : machine_(machine) {}

void Painter::SetMapMask(uint8_t mask) {
  machine_.Out(kSequencerIndex, 2);
  machine_.Out(kSequencerData, mask);
}

void Painter::SetWriteMode(uint8_t mode) {
  machine_.Out(kGraphicsIndex, 5);
  machine_.Out(kGraphicsData, mode);
}

// The CRTC takes the offset in two halves: 4000h goes out as 40h, then 00h.
void Painter::SetStartAddress(uint16_t offset) {
  machine_.Out(kCrtcIndex, 0x0C);
  machine_.Out(kCrtcData, static_cast<uint8_t>(offset >> 8));
  machine_.Out(kCrtcIndex, 0x0D);
  machine_.Out(kCrtcData, static_cast<uint8_t>(offset));
}

// The DAC expects red, green and blue in this order after the index, and moves to the next entry
// after the third.
void Painter::SetDac(int index, Rgb colour) {
  machine_.Out(kDacWriteIndex, static_cast<uint8_t>(index));
  machine_.Out(kDacData, colour.r);
  machine_.Out(kDacData, colour.g);
  machine_.Out(kDacData, colour.b);
}

// Pixel (5, 2) lies in plane 1, mask 2, at byte 2 * 80 + 1 = 161 of the page. The mask stays at
// that one plane afterwards.
void Painter::PutPixel(uint16_t page, int x, int y, uint8_t colour) {
  SetMapMask(static_cast<uint8_t>(1 << (x & 3)));
  machine_.WriteMemory(static_cast<uint16_t>(page + y * kBytesPerRow + x / 4), colour);
}

void Painter::CopyBytes(uint16_t from, uint16_t to, int count) {
  SetMapMask(0x0F);
  SetWriteMode(1);
  for (int i = 0; i < count; ++i) {
    // The read matters for its side effect: it fills the four latches, which the next write stores
    // in place of its value. Going upwards lets a block move to a lower address that overlaps it,
    // as the scroller does.
    machine_.ReadMemory(static_cast<uint16_t>(from + i));
    machine_.WriteMemory(static_cast<uint16_t>(to + i), 0);
  }
  SetWriteMode(0);
}

// Code 41h is 65, so its cell is column 1, row 4 of the sheet, at pixel (16, 64). x must be a
// multiple of 4, because the copy moves whole bytes.
void Painter::CopyCell(uint8_t code, uint16_t page, int x, int y) {
  const int sheetX = kCellSize * (code % 16);
  const int sheetY = kCellSize * (code / 16);
  for (int row = 0; row < kCellSize; ++row) {
    CopyBytes(static_cast<uint16_t>(kSheetPage + (sheetY + row) * kBytesPerRow + sheetX / 4),
              static_cast<uint16_t>(page + (y + row) * kBytesPerRow + x / 4), kCellSize / 4);
  }
}

void Painter::CopyRows(uint16_t fromPage, uint16_t toPage, int first, int count, int toFirst) {
  CopyBytes(static_cast<uint16_t>(fromPage + first * kBytesPerRow),
            static_cast<uint16_t>(toPage + toFirst * kBytesPerRow), count * kBytesPerRow);
}

void Painter::FillWindow(uint8_t value) {
  SetMapMask(0x0F);
  for (int offset = 0; offset < kPlaneSize; ++offset) {
    machine_.WriteMemory(static_cast<uint16_t>(offset), value);
  }
}

void Painter::ShimmerLine(uint16_t page, int row, bool rising) {
  SetMapMask(0x0F);
  for (int b = 0; b < kBytesPerRow; ++b) {
    const int step = b % kShimmerCount;
    const int colour = rising ? kShimmerFirst + step : kShimmerFirst + kShimmerCount - 1 - step;
    machine_.WriteMemory(static_cast<uint16_t>(page + row * kBytesPerRow + b),
                         static_cast<uint8_t>(colour));
  }
}

uint8_t PlasmaColour(const std::array<int8_t, 256>& sine, uint8_t t, int c, int r) {
  // The table indexes and the sum wrap at 256. With c = 80, r = 162 and both sines 10, 262 wraps
  // to 6 and gives colour 4. The result stays within 1 to 128, below the glyph colours that start
  // at 129.
  const auto sum = static_cast<uint8_t>(sine[static_cast<uint8_t>(t + c)] + c +
                                        sine[static_cast<uint8_t>(t + r)] + r);
  return static_cast<uint8_t>(sum / 2 + 1);
}

void Painter::Plasma(uint16_t page, uint8_t t, const std::array<int8_t, 256>& sine) {
  SetMapMask(0x0F);
  for (int row = kPlasmaTop; row <= kPlasmaBottom; ++row) {
    // Row 19 gives 162 and row 180 gives 1.
    const int r = kPlasmaBottom + 1 - row;
    for (int column = 0; column < kBytesPerRow; ++column) {
      machine_.WriteMemory(static_cast<uint16_t>(page + row * kBytesPerRow + column),
                           PlasmaColour(sine, t, kBytesPerRow - column, r));
    }
  }
}

}  // namespace intro
