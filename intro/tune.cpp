#include "intro/tune.h"

#include <string_view>

namespace intro {
namespace {

// Instruments as register bytes: carrier and modulator characteristics, levels, attack/decay,
// sustain/release, feedback/connection, carrier and modulator waveforms, one unused byte.
constexpr uint8_t kInstruments[][kInstrumentSize] = {
    {0x01, 0x01, 0x00, 0x1A, 0xF4, 0xF3, 0x46, 0x45, 0x0A, 0x00, 0x00, 0},  // 0 bass
    {0x21, 0x21, 0x0C, 0x24, 0x62, 0x72, 0x14, 0x15, 0x01, 0x00, 0x00, 0},  // 1 pad
    {0x21, 0x21, 0x0C, 0x24, 0x62, 0x72, 0x14, 0x15, 0x01, 0x00, 0x00, 0},  // 2 pad
    {0x21, 0x21, 0x0C, 0x24, 0x62, 0x72, 0x14, 0x15, 0x01, 0x00, 0x00, 0},  // 3 pad
    {0x21, 0x22, 0x02, 0x16, 0xF2, 0xF2, 0x24, 0x35, 0x06, 0x00, 0x01, 0},  // 4 lead
    {0x01, 0x04, 0x06, 0x1E, 0xF6, 0xF8, 0x56, 0x77, 0x0C, 0x00, 0x00, 0},  // 5 arpeggio
    {0x00, 0x00, 0x00, 0x0B, 0xF8, 0xF6, 0x78, 0x7A, 0x08, 0x00, 0x00, 0},  // 6 kick
    {0x00, 0x0F, 0x02, 0x00, 0xF8, 0xF8, 0x79, 0x79, 0x0E, 0x00, 0x00, 0},  // 7 snare
    {0x00, 0x0F, 0x0A, 0x00, 0xFA, 0xFA, 0x7B, 0x7B, 0x0E, 0x00, 0x00, 0},  // 8 hi-hat
    {0x22, 0x21, 0x00, 0x12, 0xF3, 0xF4, 0x25, 0x26, 0x04, 0x01, 0x00, 0},  // 9 second lead
};

// The order list: position 0 plays pattern 1, ..., position 7 plays pattern 0.
constexpr uint8_t kOrder[] = {1, 2, 3, 4, 5, 6, 7, 0};

enum Channel { kBass, kPad1, kPad2, kPad3, kLead, kArp, kKick, kSnare, kHat };

// One channel of one pattern: four bars of 16 space-separated steps each. A step is "." (nothing),
// "-" (key off), a note such as "A2" or "C#5", "i9" (take instrument 9), "sN" (speed N) or "!"
// (pattern break).
struct Track {
  Channel channel;
  std::string_view bars[4];
};

constexpr std::string_view kKickBar = "C2 . . . . . . . C2 . . . . . . .";
constexpr std::string_view kKickBarFill = "C2 . . . . . . . C2 . C2 . . . . .";
constexpr std::string_view kSnareBar = ". . . . D4 . . . . . . . D4 . . .";
constexpr std::string_view kSnareFill = ". . . . D4 . . . . . . . D4 . D4 D4";
constexpr std::string_view kHatBar = ". . C6 . . . C6 . . . C6 . . . C6 .";

// Am, F, C, G: bass in eighths, the pads hold the chord, the arpeggio runs through it.
constexpr Track kBassLine{kBass,
                          {"A2 . A3 . A2 . A3 . A2 . A3 . G2 . G3 .",
                           "F2 . F3 . F2 . F3 . F2 . F3 . E2 . E3 .",
                           "C2 . C3 . C2 . C3 . C2 . C3 . D2 . D3 .",
                           "G2 . G3 . G2 . G3 . G2 . G3 . B2 . B3 ."}};
constexpr Track kPadLow{kPad1, {"A3 . . . . . . . . . . . . . . .", "F3 . . . . . . . . . . . . . . .",
                                "C4 . . . . . . . . . . . . . . .", "G3 . . . . . . . . . . . . . . ."}};
constexpr Track kPadMid{kPad2, {"C4 . . . . . . . . . . . . . . .", "A3 . . . . . . . . . . . . . . .",
                                "E4 . . . . . . . . . . . . . . .", "B3 . . . . . . . . . . . . . . ."}};
constexpr Track kPadHigh{kPad3, {"E4 . . . . . . . . . . . . . . .", "C4 . . . . . . . . . . . . . . .",
                                 "G4 . . . . . . . . . . . . . . .", "D4 . . . . . . . . . . . . . . ."}};
constexpr Track kArpeggio{kArp,
                          {"A4 C5 E5 A5 E5 C5 A4 C5 E5 A5 E5 C5 A4 C5 E5 C5",
                           "F4 A4 C5 F5 C5 A4 F4 A4 C5 F5 C5 A4 F4 A4 C5 A4",
                           "C5 E5 G5 C6 G5 E5 C5 E5 G5 C6 G5 E5 C5 E5 G5 E5",
                           "G4 B4 D5 G5 D5 B4 G4 B4 D5 G5 D5 B4 G4 B4 D5 B4"}};
constexpr Track kDrums[] = {
    {kKick, {kKickBar, kKickBar, kKickBar, kKickBarFill}},
    {kSnare, {kSnareBar, kSnareBar, kSnareBar, kSnareFill}},
    {kHat, {kHatBar, kHatBar, kHatBar, kHatBar}},
};
constexpr Track kHatsOnly{kHat, {kHatBar, kHatBar, kHatBar, kHatBar}};
constexpr Track kKickOnly{kKick, {kKickBar, kKickBar, kKickBar, kKickBarFill}};

constexpr Track kLeadA{kLead,
                       {"E5 . . . . . D5 . C5 . . . D5 . E5 .",
                        "C5 . . . . . . . A4 . . . C5 . . .",
                        "G5 . . . E5 . . . D5 . C5 . D5 . E5 .",
                        "D5 . . . . . . . - . . . . . . ."}};
constexpr Track kLeadB{kLead,
                       {"A5 . . . G5 . E5 . G5 . . . E5 . D5 .",
                        "C5 . . . D5 . C5 . A4 . . . . . G4 .",
                        "C5 . E5 . G5 . . . A5 . G5 . E5 . G5 .",
                        "D5 . . . . . B4 . D5 . . . - . . ."}};
constexpr Track kLeadC{kLead,
                       {"i4 A4 . . . . . . . . . . C5 . . .",
                        "A4 . . . . . . . F4 . . . . . . .",
                        "E5 . . . . . . . D5 . . . C5 . . .",
                        "B4 . . . . . . . D5 . . . . . . ."}};
constexpr Track kLeadEnd{kLead,
                         {"E5 . D5 . C5 . D5 . E5 . . . A5 . . .",
                          "C5 . . . . . . . - . . . . . . .",
                          "G5 . . . . . E5 . G5 . A5 . . . . .",
                          "B5 . . . . . . . A5 . . . - . . ."}};

// The step parser and writer. Steps are laid into the pattern row by row.
constexpr uint8_t Semitone(char name) {
  switch (name) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    default: return 11;  // B
  }
}

constexpr int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

constexpr void WriteStep(std::array<uint8_t, kTuneSize>& tune, int pattern, int row, int channel,
                         std::string_view step) {
  const int at = kPatternOffset + pattern * kPatternSize + (row * kChannels + channel) * 2;
  uint8_t note = 0, effect = 0;
  if (step == ".") return;
  if (step == "-") {
    note = kNoteKeyOff;
  } else if (step == "!") {
    effect = kEffectBreak;
  } else if (step[0] == 'i') {
    note = kNoteInstrument;
    effect = static_cast<uint8_t>(Number(step.substr(1)));
  } else if (step[0] == 's') {
    effect = static_cast<uint8_t>(kEffectSpeed | Number(step.substr(1)));
  } else {
    const bool sharp = step[1] == '#';
    const int octave = Number(step.substr(sharp ? 2 : 1));
    note = static_cast<uint8_t>(octave * 12 + Semitone(step[0]) + (sharp ? 1 : 0) + 1);
  }
  tune[at] = note;
  tune[at + 1] = effect;
}

constexpr void WriteBar(std::array<uint8_t, kTuneSize>& tune, int pattern, int bar, int channel,
                        std::string_view steps) {
  int row = bar * 16;
  while (!steps.empty()) {
    const size_t end = steps.find(' ');
    const std::string_view step = steps.substr(0, end);
    if (!step.empty()) WriteStep(tune, pattern, row++, channel, step);
    if (end == std::string_view::npos) break;
    steps.remove_prefix(end + 1);
  }
}

constexpr void WriteTrack(std::array<uint8_t, kTuneSize>& tune, int pattern, const Track& t) {
  for (int bar = 0; bar < 4; ++bar) WriteBar(tune, pattern, bar, t.channel, t.bars[bar]);
}

constexpr std::array<uint8_t, kTuneSize> BuildTune() {
  std::array<uint8_t, kTuneSize> tune{};
  for (size_t i = 0; i < std::size(kInstruments); ++i) {
    for (int b = 0; b < kInstrumentSize; ++b) tune[i * kInstrumentSize + b] = kInstruments[i][b];
  }
  for (size_t i = 0; i < std::size(kOrder); ++i) tune[kOrderOffset + i] = kOrder[i];

  const Track* pads[] = {&kPadLow, &kPadMid, &kPadHigh};
  auto withPads = [&](int pattern) {
    for (const Track* t : pads) WriteTrack(tune, pattern, *t);
  };
  auto withDrums = [&](int pattern) {
    for (const Track& t : kDrums) WriteTrack(tune, pattern, t);
  };
  // Pattern 1 opens: pads and hats. 2: bass and kick join. 3: the full kit and the first theme.
  withPads(1);
  WriteTrack(tune, 1, kHatsOnly);
  withPads(2);
  WriteTrack(tune, 2, kHatsOnly);
  WriteTrack(tune, 2, kKickOnly);
  WriteTrack(tune, 2, kBassLine);
  withPads(3);
  withDrums(3);
  WriteTrack(tune, 3, kBassLine);
  WriteTrack(tune, 3, kLeadA);
  // 4: the arpeggio and the second theme. 5: the first theme on the second lead sound.
  withPads(4);
  withDrums(4);
  WriteTrack(tune, 4, kBassLine);
  WriteTrack(tune, 4, kArpeggio);
  WriteTrack(tune, 4, kLeadB);
  withDrums(5);
  WriteTrack(tune, 5, kBassLine);
  WriteTrack(tune, 5, kArpeggio);
  WriteTrack(tune, 5, kLeadA);
  WriteBar(tune, 5, 0, kLead, "i9 E5 . . . . D5 . C5 . . . D5 . E5 .");
  // 6: a slower breakdown with the first lead sound back. 7: full speed, cut short by a break.
  withPads(6);
  WriteTrack(tune, 6, kArpeggio);
  WriteTrack(tune, 6, kLeadC);
  WriteBar(tune, 6, 0, kBass, "s2 . . . . . . . . . . . . . . .");
  withPads(7);
  withDrums(7);
  WriteTrack(tune, 7, kBassLine);
  WriteTrack(tune, 7, kLeadB);
  WriteBar(tune, 7, 0, kBass, "s1 . A3 . A2 . A3 . A2 . A3 . G2 . G3 .");
  WriteBar(tune, 7, 3, kBass, "!");
  // 0 closes the round before the tune starts over.
  withPads(0);
  withDrums(0);
  WriteTrack(tune, 0, kBassLine);
  WriteTrack(tune, 0, kArpeggio);
  WriteTrack(tune, 0, kLeadEnd);
  return tune;
}

constexpr std::array<uint8_t, kTuneSize> kTune = BuildTune();

}  // namespace

const std::array<uint8_t, kTuneSize>& Tune() { return kTune; }

}  // namespace intro
