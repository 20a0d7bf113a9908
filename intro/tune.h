// The tune, a module in the tracker layout the player reads: 128 instruments of 12 bytes at
// offset 0, an order list of 51 bytes at 1536, and patterns of 64 rows × 9 channels × 2 bytes
// (note, effect) from 1587.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

inline constexpr int kInstrumentSize = 12;
inline constexpr int kOrderOffset = 1536;
inline constexpr int kOrderLength = 51;
inline constexpr int kPatternOffset = 1587;
inline constexpr int kRowsPerPattern = 64;
inline constexpr int kChannels = 9;
inline constexpr int kPatternSize = kRowsPerPattern * kChannels * 2;  // 1152
inline constexpr int kTunePatterns = 8;
inline constexpr int kTuneSize = kPatternOffset + kTunePatterns * kPatternSize;

// Note bytes: 1 … 96 play note n − 1 (octave × 12 + semitone from C); these two are commands.
inline constexpr uint8_t kNoteKeyOff = 0x7F;
inline constexpr uint8_t kNoteInstrument = 0x80;  // the effect byte names the instrument
// Effect bytes: a pattern break, and speeds F0h … FFh.
inline constexpr uint8_t kEffectBreak = 0x01;
inline constexpr uint8_t kEffectSpeed = 0xF0;

const std::array<uint8_t, kTuneSize>& Tune();

}  // namespace intro
