// The PC around the show: emulated time, port and memory dispatch to the VGA and FM models, the
// timer interrupt at the standard 18.2 Hz, the keyboard controller and its interrupt, the BIOS
// keyboard buffer, and the vertical retrace at 70 Hz.
//
// Time passes only through port accesses (one microsecond each) and the waits the show makes, so
// a run is the same every time. Interrupt handlers run when time reaches their event while
// interrupts are enabled and no handler is running.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "intro/fm_chip.h"
#include "intro/vga.h"

namespace intro {

inline constexpr int64_t kFrameNs = 1'000'000'000 / 70;
inline constexpr int64_t kRetraceNs = 1'430'000;  // about the 45 blank lines of 449
// The PIT's channel 0 at its BIOS divisor: 1193182 Hz / 65536, about 18.2 Hz.
inline int64_t TimerTickTime(int64_t tick) { return tick * 65536 * 1'000'000'000 / 1193182; }

enum ScanCode : uint8_t { kScanEscape = 0x01, kScanEnter = 0x1C, kScanSpace = 0x39 };

class Machine {
 public:
  using Handler = std::function<void()>;
  enum Vector { kTimerVector = 8, kKeyboardVector = 9 };

  Machine();

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  uint8_t ReadMemory(uint16_t offset) { return vga_.ReadMemory(offset); }
  void WriteMemory(uint16_t offset, uint8_t value) { vga_.WriteMemory(offset, value); }

  // Interrupt vectors 8 and 9; SetVector returns the handler it replaces.
  Handler GetVector(Vector v) const;
  void SetVector(Vector v, Handler handler);
  void DisableInterrupts() { interruptsEnabled_ = false; }
  void EnableInterrupts();

  // BIOS services.
  void BiosSetMode(uint8_t mode) { vga_.SetMode(mode); }
  bool BiosKeyAvailable() const { return !biosKeys_.empty(); }
  uint8_t BiosReadKey();

  // A key pressed now: its make code reaches port 60h and raises the keyboard interrupt.
  void PressKey(uint8_t scanCode);

  // Called at the start of every vertical retrace with its number (0, 1, ...), when the monitor
  // takes the picture; the front end shows or records it there.
  void OnRetrace(std::function<void(int64_t)> callback) { onRetrace_ = std::move(callback); }
  // A front end ends the run (its frame budget is spent, its window was closed).
  void RequestStop() { stopRequested_ = true; }
  bool StopRequested() const { return stopRequested_; }

  int64_t Now() const { return now_; }
  Vga& vga() { return vga_; }
  FmChip& fm() { return fm_; }

 private:
  void Advance(int64_t ns);
  void RunDueEvents();
  bool InRetrace() const { return now_ % kFrameNs < kRetraceNs; }
  void BiosTimerHandler();
  void BiosKeyboardHandler();

  Vga vga_;
  FmChip fm_;
  int64_t now_ = 0;
  int64_t nextTimerTick_ = 1;
  int64_t nextRetrace_ = 0;
  bool timerPending_ = false;
  bool keyboardPending_ = false;
  bool interruptsEnabled_ = true;
  bool inHandler_ = false;
  bool stopRequested_ = false;
  uint8_t keyboardData_ = 0;
  std::deque<uint8_t> biosKeys_;
  uint32_t biosTicks_ = 0;
  Handler timerVector_;
  Handler keyboardVector_;
  std::function<void(int64_t)> onRetrace_;
};

}  // namespace intro
