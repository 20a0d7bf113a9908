/*
 * Keeps the adapter's state in plain arrays and lets port and memory accesses act on them. OutPort
 * picks a register through an index port and stores through the matching data port; memory
 * accesses and the picture functions then obey those registers. A mode 1 copy needs ReadMemory
 * before WriteMemory, since the read fills the latches that the write stores.
 */
#include "intro/vga.h"

#include <cstddef>

namespace intro {
namespace {

constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint16_t kDacReadIndex = 0x3C7, kDacWriteIndex = 0x3C8, kDacData = 0x3C9;
constexpr uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr int kMapMask = 2, kGraphicsMode = 5, kReadMapSelect = 4;

uint8_t& Component(Rgb& c, int which) { return which == 0 ? c.r : which == 1 ? c.g : c.b; }

}  // namespace

Vga::Vga() { SetMode(3); }

void Vga::SetMode(uint8_t mode) {
  mode_ = mode;
  for (auto& plane : planes_) plane.fill(0);
  // Zeroing also clears the screen-off bit of register 1, so ScreenOn() is true after a mode set.
  sequencer_.fill(0);
  crtc_.fill(0);
  graphics_.fill(0);
  sequencer_[kMapMask] = 0x0F;
  sequencer_[4] = 0x0E;  // chain-4 on, as the BIOS leaves mode 13h
  dac_.fill(Rgb{});
}

void Vga::OutPort(uint16_t port, uint8_t value) {
  switch (port) {
    // The masks keep each index inside its array of 8, 32 or 16 registers: an index of 0x0A
    // selects sequencer register 2.
    case kSequencerIndex: sequencerIndex_ = value & 7; break;
    case kSequencerData: sequencer_[sequencerIndex_] = value; break;
    case kCrtcIndex: crtcIndex_ = value & 31; break;
    case kCrtcData: crtc_[crtcIndex_] = value; break;
    case kGraphicsIndex: graphicsIndex_ = value & 15; break;
    case kGraphicsData: graphics_[graphicsIndex_] = value; break;
    case kDacWriteIndex:
      dacWriteIndex_ = value;
      dacWriteComponent_ = 0;
      break;
    case kDacReadIndex:
      dacReadIndex_ = value;
      dacReadComponent_ = 0;
      break;
    case kDacData:
      Component(dac_[dacWriteIndex_], dacWriteComponent_) = value & 63;
      // After the third component the index moves on, so a palette can be sent as one run of
      // bytes; entry 255 is followed by entry 0.
      if (++dacWriteComponent_ == 3) {
        dacWriteComponent_ = 0;
        dacWriteIndex_ = (dacWriteIndex_ + 1) & 255;
      }
      break;
    default: break;
  }
}

uint8_t Vga::InPort(uint16_t port) {
  if (port == kSequencerData) return sequencer_[sequencerIndex_];
  if (port == kCrtcData) return crtc_[crtcIndex_];
  if (port == kGraphicsData) return graphics_[graphicsIndex_];
  if (port != kDacData) return 0xFF;
  uint8_t v = Component(dac_[dacReadIndex_], dacReadComponent_);
  if (++dacReadComponent_ == 3) {
    dacReadComponent_ = 0;
    dacReadIndex_ = (dacReadIndex_ + 1) & 255;
  }
  return v;
}

uint8_t Vga::ReadMemory(uint16_t offset) {
  for (int p = 0; p < 4; ++p) latches_[p] = planes_[p][offset];
  return latches_[graphics_[kReadMapSelect] & 3];
}

void Vga::WriteMemory(uint16_t offset, uint8_t value) {
  const bool latchCopy = (graphics_[kGraphicsMode] & 3) == 1;
  const uint8_t mask = sequencer_[kMapMask];
  for (int p = 0; p < 4; ++p) {
    // Bit p enables plane p: a mask of 5 writes planes 0 and 2. A latch copy gives each enabled
    // plane its own byte.
    if (mask & (1 << p)) planes_[p][offset] = latchCopy ? latches_[p] : value;
  }
}

std::vector<uint8_t> Vga::DisplayedIndexes() const {
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight);
  const uint16_t start = StartAddress();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The cast wraps at 64 KB: with a start of 65500, row 1 begins at 65580 - 65536 = 44.
      const uint16_t offset = static_cast<uint16_t>(start + y * kBytesPerRow + x / 4);
      pixels[y * kScreenWidth + x] = planes_[x & 3][offset];
    }
  }
  return pixels;
}

std::vector<uint8_t> Vga::DisplayedRgb() const {
  std::vector<uint8_t> rgb(kScreenWidth * kScreenHeight * 3, 0);
  if (!ScreenOn() || TextMode()) return rgb;
  const std::vector<uint8_t> indexes = DisplayedIndexes();
  // Repeating the top bits makes 63 come out as 255, where the shift alone would give 252.
  auto scale = [](uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const Rgb c = dac_[indexes[i]];
    rgb[i * 3] = scale(c.r);
    rgb[i * 3 + 1] = scale(c.g);
    rgb[i * 3 + 2] = scale(c.b);
  }
  return rgb;
}

}  // namespace intro
