/*
 * Emulates the chip lazily: nothing runs between calls, and each call brings the state it needs up
 * to the caller's `now`. Status reads and timer control writes catch up the timers, while sound
 * register writes first render the samples due. Callers therefore have to pass times that do not
 * go backwards.
 */
#include "intro/fm_chip.h"

#include <adplug/emuopl.h>

namespace intro {
namespace {

constexpr uint16_t kIndexPort = 0x388;
constexpr uint16_t kDataPort = 0x389;
constexpr uint8_t kTimer1Load = 2, kTimer2Load = 3, kTimerControl = 4;
constexpr uint8_t kIrqFlag = 0x80;
constexpr uint8_t kResetFlags = 0x80;
constexpr uint8_t kStartTimer1 = 0x01, kStartTimer2 = 0x02;

}  // namespace

FmChip::FmChip() : opl_(std::make_unique<CEmuopl>(kSampleRate, true, false)) { opl_->init(); }

// Defined here because the header only declares Copl, and unique_ptr needs the complete type to
// delete it.
FmChip::~FmChip() = default;

void FmChip::UpdateTimers(int64_t now) {
  for (Timer* t : {&timer1_, &timer2_}) {
    if (!t->running) continue;
    // The counter runs up from the load value to 256: timer 1 loaded with 0xFF overflows after one
    // count of 80 µs, loaded with 0 after 20.48 ms.
    const int64_t countsToOverflow = 256 - t->load;
    if (now - t->startNs >= countsToOverflow * t->tickNs) {
      if (!(control_ & t->maskBit)) status_ |= t->flag | kIrqFlag;
      // The counter reloads and runs on; later overflows only set the flag again.
      const int64_t period = countsToOverflow * t->tickNs;
      // Moving on by whole periods keeps the phase: with start 0, a period of 80,000 and now
      // 250,000, the new start is 240,000.
      t->startNs += ((now - t->startNs) / period) * period;
    }
  }
}

void FmChip::WriteControl(uint8_t value, int64_t now) {
  // Overflows before this write are judged by the old mask bits, so this comes before control_
  // changes.
  UpdateTimers(now);
  if (value & kResetFlags) {
    status_ = 0;
    return;  // the reset bit writes nothing else
  }
  control_ = value;
  auto start = [now](Timer& t, bool on) {
    // Setting the start bit of a timer already running does not restart its count.
    if (on && !t.running) t.startNs = now;
    t.running = on;
  };
  start(timer1_, value & kStartTimer1);
  start(timer2_, value & kStartTimer2);
}

void FmChip::OutPort(uint16_t port, uint8_t value, int64_t now) {
  if (port == kIndexPort) {
    index_ = value;
    return;
  }
  if (port != kDataPort) return;
  registers_[index_] = value;
  switch (index_) {
    case kTimer1Load: timer1_.load = value; break;
    case kTimer2Load: timer2_.load = value; break;
    case kTimerControl: WriteControl(value, now); break;
    default:
      // The sound up to now still belongs to the old register values.
      RenderUntil(now);
      opl_->write(index_, value);
      break;
  }
}

uint8_t FmChip::InPort(uint16_t port, int64_t now) {
  if (port != kIndexPort) return 0xFF;
  UpdateTimers(now);
  return status_;
}

void FmChip::RenderUntil(int64_t now) {
  // Whole seconds and the rest are scaled apart, so the product stays small in 64 bits; 1.5 s
  // gives 44100 + 22050 samples.
  const int64_t due = now / 1'000'000'000 * kSampleRate +
                      (now % 1'000'000'000) * kSampleRate / 1'000'000'000;
  if (due <= samplesRendered_) return;
  const size_t count = static_cast<size_t>(due - samplesRendered_);
  const size_t at = samples_.size();
  samples_.resize(at + count);
  opl_->update(samples_.data() + at, static_cast<int>(count));
  samplesRendered_ = due;
}

std::vector<int16_t> FmChip::TakeSamples() {
  std::vector<int16_t> out;
  out.swap(samples_);
  return out;
}

}  // namespace intro
