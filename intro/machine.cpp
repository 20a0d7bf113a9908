#include "intro/machine.h"

namespace intro {
namespace {

constexpr int64_t kPortAccessNs = 1000;
constexpr uint16_t kInterruptController = 0x20;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

bool IsFmPort(uint16_t port) { return port == 0x388 || port == 0x389; }

}  // namespace

// The default handlers capture this, so a copied or moved Machine would still call into the old
// object.
Machine::Machine() {
  timerVector_ = [this] { BiosTimerHandler(); };
  keyboardVector_ = [this] { BiosKeyboardHandler(); };
}

void Machine::BiosTimerHandler() { ++biosTicks_; }

void Machine::BiosKeyboardHandler() {
  const uint8_t code = In(kKeyboardData);
  if (!(code & 0x80)) biosKeys_.push_back(code);  // make codes only; breaks are dropped
}

// Call only when BiosKeyAvailable is true; front() on an empty queue is undefined.
uint8_t Machine::BiosReadKey() {
  const uint8_t code = biosKeys_.front();
  biosKeys_.pop_front();
  return code;
}

Machine::Handler Machine::GetVector(Vector v) const {
  return v == kTimerVector ? timerVector_ : keyboardVector_;
}

void Machine::SetVector(Vector v, Handler handler) {
  (v == kTimerVector ? timerVector_ : keyboardVector_) = std::move(handler);
}

void Machine::EnableInterrupts() {
  interruptsEnabled_ = true;
  // Delivers at once what became pending while interrupts were off.
  RunDueEvents();
}

void Machine::PressKey(uint8_t scanCode) {
  keyboardData_ = scanCode;
  keyboardPending_ = true;
  RunDueEvents();
}

uint8_t Machine::In(uint16_t port) {
  Advance(kPortAccessNs);
  if (IsFmPort(port)) return fm_.InPort(port, now_);
  if (port == kInputStatus) return InRetrace() ? kRetraceBit : 0;
  if (port == kKeyboardData) return keyboardData_;
  return vga_.InPort(port);
}

void Machine::Out(uint16_t port, uint8_t value) {
  Advance(kPortAccessNs);
  if (IsFmPort(port)) {
    fm_.OutPort(port, value, now_);
  } else if (port != kInterruptController) {
    vga_.OutPort(port, value);
  }
}

void Machine::Advance(int64_t ns) {
  const int64_t target = now_ + ns;
  // Events that fall inside the step happen at their own time, in order.
  while (true) {
    const int64_t tick = TimerTickTime(nextTimerTick_);
    const int64_t retrace = nextRetrace_ * kFrameNs;
    const int64_t next = tick < retrace ? tick : retrace;
    if (next > target) break;
    if (next > now_) now_ = next;  // a handler's own port accesses may have run past it
    if (next == retrace) {
      // Counted before the front end sees it: a key the front end presses there runs a handler
      // whose port accesses advance time again, and must not meet the same retrace twice.
      const int64_t frame = nextRetrace_++;
      if (onRetrace_) onRetrace_(frame);
    } else {
      timerPending_ = true;
      ++nextTimerTick_;
    }
    RunDueEvents();
  }
  if (target > now_) now_ = target;
}

void Machine::RunDueEvents() {
  if (!interruptsEnabled_ || inHandler_) return;
  while (timerPending_ || keyboardPending_) {
    inHandler_ = true;
    if (timerPending_) {
      // Cleared before the call, so that a tick arriving during the handler is served by another
      // round of the loop.
      timerPending_ = false;
      timerVector_();
    } else {
      keyboardPending_ = false;
      keyboardVector_();
    }
    inHandler_ = false;
  }
}

}  // namespace intro
