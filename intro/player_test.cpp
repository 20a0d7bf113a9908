/*
 * Checks the player against an emulated machine, with small tunes built cell by cell. The tests
 * step it by PlayRow or MusicTick and then compare its position, speed and volumes, and the shadow
 * copy of the registers, with values worked out from the tune's bytes. The instrument bytes differ
 * from one another, so a register value shows which byte reached it.
 */
#include "intro/player.h"

#include <gtest/gtest.h>

#include "intro/tables.h"

namespace intro {
namespace {

// A tune written cell by cell for one test.
struct TestTune {
  std::array<uint8_t, kTuneSize> bytes{};
  TestTune() {
    // Position i plays pattern i, so a pattern number in a test is also its position.
    for (int i = 0; i < 8; ++i) bytes[kOrderOffset + i] = static_cast<uint8_t>(i);
    for (int j = 0; j < 16; ++j) {
      // Byte b of instrument j is j * 16 + b + 1: byte 2 of instrument 12 is 195.
      for (int b = 0; b < 11; ++b) bytes[j * kInstrumentSize + b] = static_cast<uint8_t>(j * 16 + b + 1);
    }
  }
  void Cell(int pattern, int row, int channel, uint8_t note, uint8_t effect = 0) {
    // Must match the address PlayRow computes: rows of kChannels cells, two bytes a cell.
    const int at = kPatternOffset + pattern * kPatternSize + (row * kChannels + channel) * 2;
    bytes[at] = note;
    bytes[at + 1] = effect;
  }
};

TEST(Player, FmWriteKeepsAShadowCopyAndReachesTheChip) {
  Machine machine;
  TestTune tune;
  MusicPlayer player(machine, tune.bytes);
  const int64_t before = machine.Now();
  player.FmWrite(0xA3, 0x5A);
  EXPECT_EQ(player.Shadow(0xA3), 0x5A);
  EXPECT_EQ(machine.fm().Register(0xA3), 0x5A);
  EXPECT_EQ(machine.Now() - before, 62 * 1000);  // two writes and sixty reads of a microsecond
}

TEST(Player, NotesInstrumentsAndKeyOff) {
  Machine machine;
  TestTune tune;
  // Cells count notes from 1, so 58 is stored here and PlayRow hands 57 to NoteOn.
  tune.Cell(0, 0, 2, 4 * 12 + 9 + 1);             // A in octave 4 on channel 2
  tune.Cell(0, 1, 2, kNoteKeyOff);
  tune.Cell(0, 2, 3, kNoteInstrument, 12);        // channel 3 takes instrument 12
  MusicPlayer player(machine, tune.bytes);
  player.Start();
  EXPECT_EQ(player.ChannelInstrument(8), 8);
  EXPECT_EQ(player.Shadow(0x23 + kOperatorOffset[8]), 8 * 16 + 1);

  player.PlayRow();
  const uint16_t a = kNoteFrequency[9];
  EXPECT_EQ(player.Shadow(0xA2), a & 0xFF);
  EXPECT_EQ(player.Shadow(0xB2), (a >> 8) + 4 * 4 + 0x20);
  player.PlayRow();
  // Key off may clear only bit 20h; octave and frequency must survive.
  EXPECT_EQ(player.Shadow(0xB2), ((a >> 8) + 4 * 4 + 0x20) & 0xDF);
  player.PlayRow();
  const uint8_t o = kOperatorOffset[3];
  EXPECT_EQ(player.ChannelInstrument(3), 12);
  EXPECT_EQ(player.Shadow(0x23 + o), 12 * 16 + 1);
  EXPECT_EQ(player.Shadow(0xE0 + o), 12 * 16 + 11);
  // Channel volume 63 − (b2 & 3Fh) at master 64 gives the level back into 43h+o.
  const uint8_t b2 = 12 * 16 + 3;
  EXPECT_EQ(player.ChannelVolume(3), 63 - (b2 & 0x3F));
  // b2 is C3h, so the volume is 60, the level at full master 60 and the attenuation 3, which with
  // the upper bits C0h gives C3h again.
  EXPECT_EQ(player.Shadow(0x43 + o), (b2 & 0xC0) + (b2 & 0x3F));
  EXPECT_EQ(player.Row(), 3);
}

TEST(Player, SpeedAndBreak) {
  Machine machine;
  TestTune tune;
  tune.Cell(0, 0, 0, 0, kEffectSpeed | 3);
  tune.Cell(0, 1, 4, 0, kEffectBreak);
  tune.Cell(0, 1, 5, 30);  // after the break on channel 4: never played
  MusicPlayer player(machine, tune.bytes);
  player.Start();
  // At speed 1 the first tick only counts up to 1, which does not pass the speed.
  player.MusicTick();
  EXPECT_EQ(player.Row(), 0);
  player.MusicTick();  // the second tick passes speed 1
  EXPECT_EQ(player.Speed(), 3);
  EXPECT_EQ(player.Row(), 1);
  // Speed 3 came into force with row 0, so three ticks pass without a row and the fourth plays row
  // 1, where the break is.
  for (int i = 0; i < 3; ++i) player.MusicTick();
  EXPECT_EQ(player.Row(), 1);
  player.MusicTick();
  EXPECT_EQ(player.Position(), 1);
  EXPECT_EQ(player.Row(), 0);
  // Start does not write A5h, so a value here could only come from the note behind the break.
  EXPECT_EQ(player.Shadow(0xA5), 0);
}

TEST(Player, TheTuneRestartsAfterPositionSevenWithInstrumentsReloaded) {
  Machine machine;
  TestTune tune;
  // Each pattern gets a break in row 0; the next line then empties that cell of pattern 0, so its
  // first row plays through and its break comes in row 1.
  for (int p = 0; p < 8; ++p) tune.Cell(p, 0, 0, 0, kEffectBreak);
  tune.Cell(0, 0, 0, 0, 0);
  tune.Cell(0, 0, 1, kNoteInstrument, 15);
  tune.Cell(0, 1, 0, 0, kEffectBreak);
  tune.Cell(0, 0, 6, 50);
  tune.Cell(0, 0, 7, 0, kEffectSpeed | 2);
  MusicPlayer player(machine, tune.bytes);
  player.Start();
  player.PlayRow();  // position 0, row 0: instrument 15 on channel 1, a note on 6, speed 2
  EXPECT_EQ(player.ChannelInstrument(1), 15);
  EXPECT_NE(player.Shadow(0xB6), 0);
  player.PlayRow();  // break to position 1
  // Each call plays a row that is only a break, so seven calls lead from position 1 past position
  // 7 and into the restart.
  for (int p = 1; p < 8; ++p) {
    EXPECT_EQ(player.Position(), p);
    player.PlayRow();
  }
  EXPECT_EQ(player.Position(), 0);
  EXPECT_EQ(player.Row(), 0);
  EXPECT_EQ(player.Speed(), 1);
  // A key off alone would leave the pitch bits, so 0 proves that the registers were cleared.
  EXPECT_EQ(player.Shadow(0xB6), 0);  // voice registers cleared
  EXPECT_EQ(player.ChannelInstrument(1), 1);
  EXPECT_EQ(player.Shadow(0x23 + kOperatorOffset[1]), 1 * 16 + 1);
}

TEST(Player, FadingLowersTheMasterVolumeOncePerTick) {
  Machine machine;
  TestTune tune;
  MusicPlayer player(machine, tune.bytes);
  player.Start();
  player.SetFading();
  for (int i = 0; i < 64; ++i) player.MusicTick();
  EXPECT_EQ(player.MasterVolume(), 0);
  // The flag outlives the last step down: the tick that finds the volume already at 0 clears it.
  EXPECT_TRUE(player.Fading());
  player.MusicTick();
  EXPECT_FALSE(player.Fading());
  EXPECT_EQ(player.Shadow(0x43) & 0x3F, 63);  // silent: attenuation at its maximum
}

}  // namespace
}  // namespace intro
