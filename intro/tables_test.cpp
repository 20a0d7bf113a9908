/*
 * Checks the computed tables against hand-worked values, and the built-in tune, font and title
 * text against the limits of their formats. The table tests pick the points where a ramp or wave
 * turns, since a mirroring mistake shows there first. No machine is needed.
 */
#include "intro/tables.h"

#include <gtest/gtest.h>

#include "intro/font.h"
#include "intro/tune.h"

namespace intro {
namespace {

TEST(Tables, SineAtTheQuarters) {
  const auto sine = BuildSineTable();
  EXPECT_EQ(sine[0], 0);
  EXPECT_EQ(sine[64], 127);
  EXPECT_EQ(sine[128], 0);
  EXPECT_EQ(sine[192], -127);
  EXPECT_EQ(sine[32], 90);
  EXPECT_EQ(sine[96], 90);
  EXPECT_EQ(sine[224], -90);
}

TEST(Tables, RowTableStepsByEightyBytes) {
  const auto rows = BuildRowTable();
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[199], 199 * 80);
}

TEST(Tables, PaletteEntries) {
  const Palette p = BuildPalette();
  // The cases cover the ends and turning points of each ramp. Entry 136 is the eighth grey, 3 * 7
  // + 32 = 53, and entries 64 and 65 share the peak.
  struct Case {
    int index;
    Rgb colour;
  } cases[] = {
      {1, {0, 0, 32}},   {64, {31, 31, 63}},  {65, {31, 31, 63}}, {128, {0, 0, 32}},
      {129, {32, 32, 32}}, {136, {53, 53, 53}}, {143, {32, 32, 32}}, {144, {10, 10, 32}},
      {158, {38, 38, 60}}, {172, {10, 10, 32}}, {255, {0, 0, 20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.colours[c.index], c.colour) << "entry " << c.index;
    EXPECT_TRUE(p.isSet[c.index]) << "entry " << c.index;
  }
  EXPECT_FALSE(p.isSet[0]);
  EXPECT_FALSE(p.isSet[192]);  // the shimmer colours are set each frame, not here
}

TEST(Tables, ShimmerColoursMoveWithThePhase) {
  EXPECT_EQ(ShimmerColour(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(ShimmerColour(7, 0), (Rgb{63, 63, 63}));
  EXPECT_EQ(ShimmerColour(0, 7), (Rgb{63, 63, 63}));
  // 15 + 1 wraps to triangle entry 0.
  EXPECT_EQ(ShimmerColour(15, 1), (Rgb{0, 0, 0}));
}

TEST(Content, TuneLayout) {
  const auto& tune = Tune();
  EXPECT_EQ(kPatternSize, 1152);
  EXPECT_EQ(kTuneSize, 1587 + 8 * 1152);
  const uint8_t order[] = {1, 2, 3, 4, 5, 6, 7, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tune[kOrderOffset + i], order[i]);
  // Every cell holds nothing, a note in range, a key off or an instrument change.
  for (int at = kPatternOffset; at < kTuneSize; at += 2) {
    // Stepping by two visits the note bytes only; effect bytes are not checked.
    const uint8_t note = tune[at];
    EXPECT_TRUE(note <= 96 || note == kNoteKeyOff || note == kNoteInstrument) << "cell at " << at;
  }
}

TEST(Content, GlyphsFitTheirCells) {
  for (const Glyph& g : Font()) {
    bool any = false;
    for (uint16_t row : g) {
      // A glyph row may use just its low 14 bits, one per cell column.
      EXPECT_EQ(row & ~0x3FFF, 0);
      any = any || row != 0;
    }
    EXPECT_TRUE(any);
  }
  for (uint8_t code : TitleCodes()) EXPECT_LE(code, kBlankCode);
}

}  // namespace
}  // namespace intro
