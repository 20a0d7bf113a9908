// The music player: the tune's rows played into the FM chip on each timer tick, with instruments,
// channel and master volumes, pattern breaks, speed changes and the loop.
#pragma once

#include <array>
#include <cstdint>

#include "intro/machine.h"
#include "intro/tune.h"

namespace intro {

class MusicPlayer {
 public:
  MusicPlayer(Machine& machine, const std::array<uint8_t, kTuneSize>& tune);

  // Register, ten status reads, value, fifty data reads: the delays the chip needs between writes.
  void FmWrite(uint8_t reg, uint8_t value);
  uint8_t Shadow(uint8_t reg) const { return shadow_[reg]; }

  // Playing from order position 0 at speed 1 and full volume, channel i on instrument i.
  void Start();
  void MusicTick();
  void PlayRow();
  void SetFading() { flags_ |= kFading; }
  void KeyOffAll();
  // Registers 20h to F5h set to 0.
  void ClearVoiceRegisters();

  bool Playing() const { return flags_ & kPlaying; }
  bool Fading() const { return flags_ & kFading; }
  int Position() const { return position_; }
  int Row() const { return row_; }
  int Speed() const { return speed_; }
  int MasterVolume() const { return masterVolume_; }
  int ChannelInstrument(int channel) const { return instrument_[channel]; }
  int ChannelVolume(int channel) const { return volume_[channel]; }

 private:
  static constexpr uint8_t kPlaying = 1, kFading = 2;
  static constexpr int kLastPosition = 7;

  void KeyOff(int channel);
  void NoteOn(int channel, int note);
  void LoadInstrument(int channel, int instrument);
  void SetChannelVolume(int channel, int volume);
  void SetMasterVolume(int volume);
  void StartPosition(int position);
  void NextPosition();
  void Restart();
  const uint8_t* InstrumentBytes(int instrument) const;

  Machine& machine_;
  const std::array<uint8_t, kTuneSize>& tune_;
  std::array<uint8_t, 256> shadow_{};
  std::array<int, kChannels> instrument_{};
  std::array<int, kChannels> volume_{};
  uint8_t flags_ = 0;
  int position_ = 0;
  int row_ = 0;
  int pattern_ = 0;
  int speed_ = 1;
  int masterVolume_ = 64;
  int tick_ = 0;
};

}  // namespace intro
