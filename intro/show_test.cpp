/*
 * Tests the show at two levels. The Show tests build a Machine and a Show in process, step them by
 * StartUp and Frame or let Run drive them, then compare the emulated planes, DAC and scroller
 * state with expected values. The IntroProgram tests run the built binary through the shell and
 * judge it by its exit status and the files it writes. Where frames are stepped by hand, StartUp
 * comes first, because it draws the pages and the glyph sheet the checks rely on.
 */
#include "intro/show.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "intro/font.h"
#include "intro/tables.h"

namespace intro {
namespace {

namespace fs = std::filesystem;

TEST(Show, StartUpFindsTheChipAndDrawsTheBackground) {
  Machine machine;
  Show show(machine);
  show.StartUp();
  EXPECT_EQ(show.FmStatus(), 0);  // timer test and detection pass on the emulated chip
  EXPECT_TRUE(show.Player().Playing());
  EXPECT_TRUE(machine.vga().ScreenOn());
  const Vga& vga = machine.vga();
  for (int b = 0; b < 80; ++b) {
    for (int plane = 0; plane < 4; ++plane) {
      // The gradient repeats every 16 bytes, and all four planes hold the same value, so each step
      // is 4 pixels wide. Rows 18 and 181 run the opposite way: byte 17 is 193 on row 0 but 206 on
      // row 18.
      EXPECT_EQ(vga.Plane(plane, kBackgroundPage + b), 192 + b % 16);
      EXPECT_EQ(vga.Plane(plane, kBackgroundPage + 18 * 80 + b), 207 - b % 16);
      EXPECT_EQ(vga.Plane(plane, kBackgroundPage + 181 * 80 + b), 207 - b % 16);
      EXPECT_EQ(vga.Plane(plane, kBackgroundPage + 199 * 80 + b), 192 + b % 16);
      EXPECT_EQ(vga.Plane(plane, kPageA + 199 * 80 + b), 192 + b % 16);  // copied to both pages
      EXPECT_EQ(vga.Plane(plane, kPageB + 18 * 80 + b), 207 - b % 16);
    }
  }
  EXPECT_EQ(vga.Plane(0, kBackgroundPage + 100 * 80), kBackgroundColour);
  EXPECT_EQ(vga.Dac(1), (Rgb{0, 0, 32}));
  EXPECT_EQ(vga.Dac(255), (Rgb{0, 0, 20}));
}

TEST(Show, GlyphSheetInTwoColourSets) {
  Machine machine;
  Show show(machine);
  show.StartUp();
  // Glyph 0 ("A"), row 0 of the art is " ### ": columns 4 … 9 of cell row 0 are set.
  const Vga& vga = machine.vga();
  // Unchained addressing: pixel 4 is plane 0, byte 1, and pixel 2 is plane 2, byte 0.
  auto sheetPixel = [&](int x, int y) { return vga.Plane(x & 3, kSheetPage + y * 80 + x / 4); };
  EXPECT_EQ(sheetPixel(4, 0), 129);
  EXPECT_EQ(sheetPixel(2, 0), kBackgroundColour);
  EXPECT_EQ(sheetPixel(2, 2), 129 + 2);
  // The second set lies 64 rows lower and also shades across the cell: column 4 of row 0 gives 144
  // + 0 + 9 = 153, column 2 of row 2 gives 144 + 2 + 11 = 157.
  EXPECT_EQ(sheetPixel(4, 64), 144 + 0 + (13 - 4));
  EXPECT_EQ(sheetPixel(2, 66), 144 + 2 + (13 - 2));
}

TEST(Show, PlasmaFollowsItsFormula) {
  Machine machine;
  Show show(machine);
  show.StartUp();
  show.Frame();
  const auto sine = BuildSineTable();
  const uint16_t page = show.DrawingPage();
  const Vga& vga = machine.vga();
  // Rows 19 and 180 are the first and last between the gradient lines at 18 and 181.
  for (int row : {19, 20, 100, 180}) {
    for (int column : {0, 1, 40, 79}) {
      // The formula's coordinates count down from the top left: column 0 of row 19 gives 80 and
      // 162, the pair worked out by hand below.
      const uint8_t expected = PlasmaColour(sine, 0, 80 - column, 181 - row);
      for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(vga.Plane(plane, page + row * 80 + column), expected) << row << "," << column;
      }
    }
  }
  // With t = 0, the top-left byte is ((sine[80] + 80 + sine[162] + 162) mod 256) div 2 + 1.
  const uint8_t sum = static_cast<uint8_t>(sine[80] + 80 + sine[162] + 162);
  // The cast to a byte has done the mod 256, negative sine entries included, so the colour stays
  // within 1 to 128.
  EXPECT_EQ(vga.Plane(0, page + 19 * 80), sum / 2 + 1);
  EXPECT_EQ(vga.Plane(0, page + 18 * 80), 207);  // the gradient line stays
}

TEST(Show, ScrollerTimesItsCharactersLinesAndScroll) {
  Machine machine;
  Show show(machine);
  show.StartUp();
  // Count timer ticks by time: one character per tick, then about 50 ticks of rest, then one
  // pixel row per tick.
  auto ticksNow = [&] {
    // Finds the last tick whose time has been reached; 0 means that not even tick 1 is due.
    int64_t t = 0;
    while (TimerTickTime(t + 1) <= machine.Now()) ++t;
    return t;
  };
  int64_t lineDone = -1, scrollStart = -1, scrollEnd = -1;
  std::vector<int64_t> characterTicks;
  int lastCharacter = 0;
  // The cap stops a stalled scroller from looping forever; scrollEnd then stays -1 and the span
  // checks at the end fail.
  for (int frame = 0; frame < 700 && scrollEnd < 0; ++frame) {
    show.Frame();
    const ScrollerState& s = show.Scroll();
    if (s.character != lastCharacter && s.line == 0 && s.scrollStep == 0) {
      characterTicks.push_back(ticksNow());
      lastCharacter = s.character;
    }
    if (s.character == kScrollerLineLength && lineDone < 0) lineDone = ticksNow();
    if (s.scrollStep == 1 && scrollStart < 0) scrollStart = ticksNow();
    if (s.line == 1 && scrollEnd < 0) scrollEnd = ticksNow();
  }
  ASSERT_EQ(characterTicks.size(), 20u);
  for (size_t i = 1; i < characterTicks.size(); ++i) EXPECT_EQ(characterTicks[i] - characterTicks[i - 1], 1);
  EXPECT_GE(scrollStart - lineDone, 50);
  EXPECT_LE(scrollStart - lineDone, 52);
  EXPECT_GE(scrollEnd - scrollStart, 15);
  EXPECT_LE(scrollEnd - scrollStart, 16);
}

// Runs the show with keys at frames and a frame budget; returns the blue of colour 255 at every
// retrace.
std::vector<int> RunWithKeys(const std::vector<std::pair<int64_t, uint8_t>>& keys, int64_t budget,
                             int* exitCode) {
  Machine machine;
  Show show(machine);
  std::vector<int> blues;
  machine.OnRetrace([&](int64_t frame) {
    // Sampled before any key is pressed, so the entry for a key's own frame still shows the colour
    // from before it.
    blues.push_back(machine.vga().Dac(255).b);
    for (auto [at, code] : keys) {
      if (at == frame) machine.PressKey(code);
    }
    if (frame + 1 >= budget) machine.RequestStop();
  });
  *exitCode = show.Run();
  EXPECT_TRUE(machine.vga().TextMode());
  return blues;
}

TEST(Show, OnlyEscapeEnterAndSpaceEndTheShowAfterA64FrameFade) {
  int code = -1;
  const auto letterOnly = RunWithKeys({{40, 0x1E}}, 200, &code);
  EXPECT_EQ(code, 0);
  EXPECT_GE(letterOnly.size(), 200u);  // ran to its budget

  for (uint8_t key : {kScanEscape, kScanEnter, kScanSpace}) {
    const auto blues = RunWithKeys({{40, 0x1E}, {50, key}}, 1000, &code);
    EXPECT_EQ(code, 0);
    // With the key at frame 50, this and the next check allow 114 to 117 retraces, far below the
    // budget of 1000, so the key must have ended the show.
    ASSERT_GE(blues.size(), 50u + 64u);
    EXPECT_LT(blues.size(), 50u + 64u + 4u);
    // The DAC falls from level 63 to 0: colour 255's blue 20 × level div 63.
    std::vector<int> fade;
    for (size_t i = 0; i < blues.size(); ++i) {
      // Neighbouring levels can share a value (levels 3 to 0 all give 0), so only changes are
      // kept; that lets the last check demand a strict fall.
      if (i > 0 && blues[i] != blues[i - 1]) fade.push_back(blues[i]);
    }
    ASSERT_FALSE(fade.empty());
    EXPECT_EQ(fade.back(), 0);
    for (size_t i = 1; i < fade.size(); ++i) EXPECT_LT(fade[i], fade[i - 1]);
  }
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that can't be opened yields an empty string, so two missing files would compare equal;
  // the size checks in the caller rule that out.
  return {std::istreambuf_iterator<char>(in), {}};
}

int RunCommand(const std::string& command) { return WEXITSTATUS(std::system(command.c_str())); }

TEST(IntroProgram, HeadlessRunsRepeatAndSound) {
  // The process id keeps test runs going on at the same time out of each other's directories.
  const fs::path dir = fs::temp_directory_path() / ("intro_test_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  const std::string intro = std::string(PELK_BIN_DIR) + "/intro";
  for (const char* run : {"a", "b"}) {
    const fs::path out = dir / run;
    ASSERT_EQ(RunCommand(intro + " --frames 400 --record " + out.string() + " --wav " + (out / "show.wav").string() +
                  " --key 100:q --key 150:space"),
              0);
  }
  int frames = 0;
  for (const auto& entry : fs::directory_iterator(dir / "a")) frames += entry.path().extension() == ".ppm";
  // The space key at frame 150 plus the 64-frame fade gives 214 to 217 pictures, well short of the
  // 400 allowed.
  EXPECT_GE(frames, 150 + 64);
  EXPECT_LT(frames, 150 + 64 + 4);
  const std::string first = ReadAll(dir / "a" / "frame-0120.ppm");
  // The 15 bytes are the binary PPM header, "P6", "320 200" and "255" with a newline after each;
  // three bytes per pixel follow.
  EXPECT_EQ(first.size(), 15u + 320 * 200 * 3);
  EXPECT_EQ(first, ReadAll(dir / "b" / "frame-0120.ppm"));
  const std::string wav = ReadAll(dir / "a" / "show.wav");
  EXPECT_EQ(wav, ReadAll(dir / "b" / "show.wav"));
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.size(), 44u + static_cast<size_t>(frames) * 630 * 2);  // the frames written
  long long energy = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    // Samples are stored low byte first. The unsigned casts keep a low byte of 80h or more from
    // sign-extending over the high byte: 9Ch, FFh becomes -100.
    const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | (static_cast<uint8_t>(wav[i + 1]) << 8));
    energy += std::abs(s);
  }
  EXPECT_GT(energy / static_cast<long long>((wav.size() - 44) / 2), 100);  // not silence
  fs::remove_all(dir);
}

TEST(IntroProgram, SdlPathRunsWithDummyDrivers) {
  const std::string intro = std::string(PELK_BIN_DIR) + "/intro";
  EXPECT_EQ(RunCommand("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + intro + " --frames 100"), 0);
  // A key name the program doesn't accept must end it with status 2; its error text is discarded.
  EXPECT_EQ(RunCommand(intro + " --key 5:f1 2>/dev/null"), 2);
}

}  // namespace
}  // namespace intro
