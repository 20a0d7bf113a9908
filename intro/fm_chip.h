// A model of the FM synthesiser at ports 388h (index and status) and 389h (data): its two timers
// and status flags as the show tests them, with every sound register passed to an OPL2 emulator
// that renders the samples up to the moment of each write.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Copl;

namespace intro {

inline constexpr int kSampleRate = 44100;

class FmChip {
 public:
  FmChip();
  ~FmChip();

  // Port access at emulated time `now` (nanoseconds since power-on).
  void OutPort(uint16_t port, uint8_t value, int64_t now);
  uint8_t InPort(uint16_t port, int64_t now);

  // Renders the samples due up to `now` into the audio buffer.
  void RenderUntil(int64_t now);
  // Hands over the samples rendered so far (16-bit mono at kSampleRate) and forgets them.
  std::vector<int16_t> TakeSamples();
  uint8_t Register(uint8_t index) const { return registers_[index]; }

 private:
  struct Timer {
    int64_t tickNs;      // 80 µs or 320 µs per count
    uint8_t load = 0;
    bool running = false;
    int64_t startNs = 0;
    uint8_t flag;        // status bit set on overflow
    uint8_t maskBit;     // control bit that masks the flag
  };
  void UpdateTimers(int64_t now);
  void WriteControl(uint8_t value, int64_t now);

  std::unique_ptr<Copl> opl_;
  uint8_t index_ = 0;
  uint8_t status_ = 0;
  uint8_t control_ = 0;
  uint8_t registers_[256] = {};
  Timer timer1_{80'000, 0, false, 0, 0x40, 0x40};
  Timer timer2_{320'000, 0, false, 0, 0x20, 0x20};
  int64_t samplesRendered_ = 0;
  std::vector<int16_t> samples_;
};

}  // namespace intro
