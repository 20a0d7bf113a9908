/*
 * Plays a tune, a byte array of instruments, an order list and patterns, into the FM chip. Start
 * has to come first; after that each MusicTick moves a running fade one step and, when enough
 * ticks have passed, plays a row. A row can start or end notes, change instruments or the speed,
 * or break off to the next position, and the position after the last one restarts the tune. Every
 * register write goes through FmWrite, whose shadow copy lets later writes keep some bits of a
 * register.
 */
#include "intro/player.h"

#include "intro/tables.h"

namespace intro {
namespace {

constexpr uint16_t kFmIndex = 0x388, kFmData = 0x389;
constexpr uint8_t kKeyOnBit = 0x20;

}  // namespace

MusicPlayer::MusicPlayer(Machine& machine, const std::array<uint8_t, kTuneSize>& tune)
    : machine_(machine), tune_(tune) {}

void MusicPlayer::FmWrite(uint8_t reg, uint8_t value) {
  machine_.Out(kFmIndex, reg);
  for (int i = 0; i < 10; ++i) machine_.In(kFmIndex);
  machine_.Out(kFmData, value);
  // The chip's registers cannot be read back, so KeyOff and SetChannelVolume take the bits they
  // must keep from here.
  shadow_[reg] = value;
  for (int i = 0; i < 50; ++i) machine_.In(kFmData);
}

const uint8_t* MusicPlayer::InstrumentBytes(int instrument) const {
  return tune_.data() + (instrument & 0x7F) * kInstrumentSize;
}

void MusicPlayer::KeyOff(int channel) {
  const auto reg = static_cast<uint8_t>(0xB0 + channel);
  // Clearing only the key-on bit leaves octave and frequency alone, so the note dies away at its
  // own pitch.
  FmWrite(reg, shadow_[reg] & 0xDF);
}

void MusicPlayer::KeyOffAll() {
  for (int ch = 0; ch < kChannels; ++ch) KeyOff(ch);
}

// The key goes off first because the chip starts a new attack only when the bit changes from 0 to
// 1. Note 57 is entry 57 % 12 = 9 in octave 4, and the octave sits in bits 2 to 4, hence the
// factor 4.
void MusicPlayer::NoteOn(int channel, int note) {
  KeyOff(channel);
  const uint16_t frequency = kNoteFrequency[note % 12];
  FmWrite(static_cast<uint8_t>(0xA0 + channel), frequency & 0xFF);
  FmWrite(static_cast<uint8_t>(0xB0 + channel),
          static_cast<uint8_t>((frequency >> 8) + (note / 12) * 4 + kKeyOnBit));
}

void MusicPlayer::LoadInstrument(int channel, int instrument) {
  const uint8_t* b = InstrumentBytes(instrument);
  const uint8_t o = kOperatorOffset[channel];
  instrument_[channel] = instrument;
  FmWrite(0x23 + o, b[0]);
  FmWrite(0x20 + o, b[1]);
  FmWrite(0x43 + o, b[2]);
  FmWrite(0x40 + o, b[3]);
  FmWrite(0x63 + o, b[4]);
  FmWrite(0x60 + o, b[5]);
  FmWrite(0x83 + o, b[6]);
  FmWrite(0x80 + o, b[7]);
  FmWrite(static_cast<uint8_t>(0xC0 + channel), b[8]);
  FmWrite(0xE3 + o, b[9]);
  FmWrite(0xE0 + o, b[10]);
  // Has to follow the write of b[2]: the volume write takes the top two bits of that register from
  // the shadow.
  SetChannelVolume(channel, 63 - (b[2] & 0x3F));
}

void MusicPlayer::SetChannelVolume(int channel, int volume) {
  volume_[channel] = volume;
  // The register holds attenuation, so louder means smaller: volume 40 at master 32 gives level 20
  // and writes 43 in the low six bits.
  const int level = volume * masterVolume_ / 64;
  const auto reg = static_cast<uint8_t>(0x43 + kOperatorOffset[channel]);
  FmWrite(reg, static_cast<uint8_t>((shadow_[reg] & 0xC0) + (63 - level)));
}

void MusicPlayer::SetMasterVolume(int volume) {
  masterVolume_ = volume;
  for (int ch = 0; ch < kChannels; ++ch) {
    SetChannelVolume(ch, 63 - (InstrumentBytes(instrument_[ch])[2] & 0x3F));
  }
}

void MusicPlayer::ClearVoiceRegisters() {
  for (int reg = 0x20; reg <= 0xF5; ++reg) FmWrite(static_cast<uint8_t>(reg), 0);
}

void MusicPlayer::StartPosition(int position) {
  position_ = position;
  row_ = 0;
  pattern_ = tune_[kOrderOffset + position];
}

void MusicPlayer::Start() {
  flags_ = kPlaying;
  speed_ = 1;
  tick_ = 0;
  // SetMasterVolume looks up each channel's instrument, so the numbers must be in place before it
  // runs.
  for (int ch = 0; ch < kChannels; ++ch) instrument_[ch] = ch;
  SetMasterVolume(64);
  for (int ch = 0; ch < kChannels; ++ch) LoadInstrument(ch, ch);
  StartPosition(0);
}

// Master volume and flags are left as they are, so a fade carries on across the loop.
void MusicPlayer::Restart() {
  speed_ = 1;
  ClearVoiceRegisters();
  for (int ch = 0; ch < kChannels; ++ch) LoadInstrument(ch, ch);
  StartPosition(0);
}

void MusicPlayer::NextPosition() {
  if (position_ >= kLastPosition) {
    Restart();
  } else {
    StartPosition(position_ + 1);
  }
}

void MusicPlayer::MusicTick() {
  // From 64, the fade reaches 0 after 64 ticks, and the tick after that clears the flag.
  if (Playing() && Fading()) {
    if (masterVolume_ > 0) {
      SetMasterVolume(masterVolume_ - 1);
    } else {
      flags_ &= static_cast<uint8_t>(~kFading);
    }
  }
  // A row lasts speed_ + 1 ticks: at speed 3, every fourth tick plays one.
  if (++tick_ > speed_) {
    tick_ = 0;
    PlayRow();
  }
}

void MusicPlayer::PlayRow() {
  const uint8_t* cells = tune_.data() + kPatternOffset + pattern_ * kPatternSize + row_ * kChannels * 2;
  for (int ch = 0; ch < kChannels; ++ch) {
    const uint8_t note = cells[ch * 2];
    const uint8_t effect = cells[ch * 2 + 1];
    // With kNoteInstrument the second byte is an instrument number and must not be taken for a
    // break or a speed. A break drops the remaining channels of its row.
    if (note != kNoteInstrument && effect == kEffectBreak) {
      NextPosition();
      return;
    }
    if (note != kNoteInstrument && effect >= kEffectSpeed) speed_ = effect & 0x0F;
    if (note >= 1 && note <= 96) {
      if (Playing()) NoteOn(ch, note - 1);
    } else if (note == kNoteKeyOff) {
      KeyOff(ch);
    } else if (note == kNoteInstrument) {
      LoadInstrument(ch, effect);
    }
  }
  if (++row_ >= kRowsPerPattern) NextPosition();
}

}  // namespace intro
