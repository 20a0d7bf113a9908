// A model of the VGA adapter as the show drives it: four 64 KB planes behind the A000h window,
// the sequencer's map mask and memory mode, the graphics controller's write mode and latches, the
// CRT controller's start address, and the DAC with 6-bit components and its read and write indexes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace intro {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kBytesPerRow = 80;  // per plane in unchained mode
inline constexpr int kPlaneSize = 65536;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;  // 0..63
  bool operator==(const Rgb&) const = default;
};

class Vga {
 public:
  Vga();

  void OutPort(uint16_t port, uint8_t value);
  uint8_t InPort(uint16_t port);  // data ports of the registers and the DAC; others read FFh

  // The A000h window. A read loads the four latches; a write stores into the planes the map mask
  // enables: the CPU byte in write mode 0, the latches in write mode 1.
  uint8_t ReadMemory(uint16_t offset);
  void WriteMemory(uint16_t offset, uint8_t value);

  // What the BIOS mode service does for mode 13h (cleared memory, chain-4 on, screen on) and for
  // text mode 3 (the show's frames end there).
  void SetMode(uint8_t mode);

  bool ScreenOn() const { return (sequencer_[1] & 0x20) == 0; }
  bool TextMode() const { return mode_ == 3; }
  uint16_t StartAddress() const { return static_cast<uint16_t>((crtc_[0x0C] << 8) | crtc_[0x0D]); }
  Rgb Dac(int index) const { return dac_[index]; }
  uint8_t Plane(int plane, uint16_t offset) const { return planes_[plane][offset]; }
  uint8_t CrtcRegister(int index) const { return crtc_[index]; }
  uint8_t SequencerRegister(int index) const { return sequencer_[index]; }

  // The picture the monitor shows now: 320 × 200 DAC indexes read from the start address in
  // unchained addressing (pixel x of a row lies in plane x mod 4, byte x div 4).
  std::vector<uint8_t> DisplayedIndexes() const;
  // The same as 8-bit RGB triples, each 6-bit component v scaled as (v << 2) | (v >> 4); black
  // while the screen is off or in text mode.
  std::vector<uint8_t> DisplayedRgb() const;

 private:
  std::array<std::array<uint8_t, kPlaneSize>, 4> planes_{};
  std::array<uint8_t, 4> latches_{};
  std::array<uint8_t, 8> sequencer_{};
  std::array<uint8_t, 32> crtc_{};
  std::array<uint8_t, 16> graphics_{};
  uint8_t sequencerIndex_ = 0, crtcIndex_ = 0, graphicsIndex_ = 0;
  std::array<Rgb, 256> dac_{};
  int dacWriteIndex_ = 0, dacWriteComponent_ = 0;
  int dacReadIndex_ = 0, dacReadComponent_ = 0;
  uint8_t mode_ = 3;
};

}  // namespace intro
