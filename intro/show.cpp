/*
 * Runs the show on the emulated PC, from setting the video mode to returning to text. Start-up
 * builds the picture behind a blanked screen on a hidden background page, copies it to two display
 * pages and hooks the timer and keyboard. Frame then swaps the pages and redraws only the plasma
 * and the scroller text on the hidden one. The timer interrupt plays the music and counts ticks_,
 * which paces the scroller. A key in the BIOS buffer or a stop request ends the loop, and Exit
 * fades out and restores the old handlers.
 */
#include "intro/show.h"

#include "intro/font.h"
#include "intro/tables.h"

namespace intro {
namespace {

constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr uint16_t kDacReadIndex = 0x3C7, kDacData = 0x3C9;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint16_t kFmStatusPort = 0x388;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kInterruptController = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kRetraceBit = 0x08;
constexpr uint8_t kScreenOffBit = 0x20;
constexpr uint8_t kTimer2Flag = 0x20;
constexpr uint8_t kTimerFlagsMask = 0xE0;

constexpr int kTitleRow = 2;
constexpr int kTitleX = 16;
// 40h codes are four sheet rows of 16 cells, the 64 pixel rows by which RenderGlyphSheet sets the
// second copy lower.
constexpr int kSecondColourSet = 0x40;
constexpr int kTextRow = 183;  // the scroller's glyph row on the background page
constexpr int kTextRows = 15;
constexpr int kLineDelay = 50;

// A key release has bit 7 set in its code, so only presses match.
bool EndsShow(uint8_t scanCode) {
  return scanCode == kScanEscape || scanCode == kScanEnter || scanCode == kScanSpace;
}

}  // namespace

Show::Show(Machine& machine) : machine_(machine), painter_(machine), player_(machine, Tune()) {}

void Show::ScreenOff(bool off) {
  machine_.Out(kSequencerIndex, 1);
  // Read first, so that the other bits of the clocking register keep their values.
  const uint8_t clocking = machine_.In(kSequencerData);
  machine_.Out(kSequencerData, off ? clocking | kScreenOffBit : clocking & ~kScreenOffBit);
}

void Show::SetUpScreen() {
  // The BIOS call programs the whole VGA, so it must precede the register changes below.
  machine_.BiosSetMode(0x13);
  machine_.Out(kSequencerIndex, 4);
  machine_.Out(kSequencerData, 0x06);  // chain-4 off: the four planes are addressed one by one
  machine_.Out(kCrtcIndex, 0x14);
  // Together with the next register this makes the CRTC count single bytes, to match the planes
  // now that chain-4 is off.
  machine_.Out(kCrtcData, 0x00);
  machine_.Out(kCrtcIndex, 0x17);
  machine_.Out(kCrtcData, 0xE3);
  ScreenOff(true);
  painter_.FillWindow(kBackgroundColour);
}

void Show::BuildPaletteAndTables() {
  rows_ = BuildRowTable();
  sine_ = BuildSineTable();
  const Palette palette = BuildPalette();
  for (int i = 0; i < 256; ++i) {
    // Entries the palette leaves unset keep the colours the BIOS mode gave them.
    if (palette.isSet[i]) painter_.SetDac(i, palette.colours[i]);
  }
  for (int i = 0; i < kShimmerCount; ++i) painter_.SetDac(kShimmerFirst + i, ShimmerColour(i, 0));
  // Reads all the entries back, including those not set here. The fade scales from this copy, so
  // its rounding does not pile up from one frame to the next.
  machine_.Out(kDacReadIndex, 0);
  for (Rgb& c : saved_) {
    c.r = machine_.In(kDacData);
    c.g = machine_.In(kDacData);
    c.b = machine_.In(kDacData);
  }
}

void Show::RenderGlyphSheet() {
  const auto& font = Font();
  for (int i = 0; i < kGlyphCount; ++i) {
    const int cellX = kCellSize * (i % 16);
    const int cellY = kCellSize * (i / 16);
    for (int row = 0; row < kGlyphRows; ++row) {
      for (int column = 0; column < kGlyphColumns; ++column) {
        // The leftmost column is the highest of the kGlyphColumns bits.
        if (!(font[i][row] & (1 << (kGlyphColumns - 1 - column)))) continue;
        painter_.PutPixel(kSheetPage, cellX + column, cellY + row, static_cast<uint8_t>(129 + row));
        // The first copy changes colour by row only. This one runs diagonally: row 0 gives 157 at
        // column 0 and 144 at column 13.
        painter_.PutPixel(kSheetPage, cellX + column, cellY + row + 64,
                          static_cast<uint8_t>(144 + row + (13 - column)));
      }
    }
  }
}

void Show::DrawBackground() {
  painter_.ShimmerLine(kBackgroundPage, 0, true);
  // The lines at 18 and 181 sit just outside plasma rows 19 to 180, so the plasma does not
  // overwrite them. The title fills rows 2 to 17 between the upper two.
  painter_.ShimmerLine(kBackgroundPage, 18, false);
  painter_.ShimmerLine(kBackgroundPage, 181, false);
  painter_.ShimmerLine(kBackgroundPage, 199, true);
  const auto& title = TitleCodes();
  for (int i = 0; i < kTitleLength; ++i) {
    painter_.CopyCell(static_cast<uint8_t>(title[i] + kSecondColourSet), kBackgroundPage,
                      kTitleX + kCellSize * i, kTitleRow);
  }
  // Both display pages need the full picture, because a frame redraws only part of its page.
  painter_.CopyBytes(kBackgroundPage, kPageA, kPageBytes);
  painter_.CopyBytes(kBackgroundPage, kPageB, kPageBytes);
}

// Each round starts the timer and expects its flag to be clear at first and then to appear. One
// bad round in ten is enough to set the failure bit, which keeps the music off.
void Show::TestTimer() {
  machine_.DisableInterrupts();
  for (int round = 0; round < 10; ++round) {
    player_.FmWrite(4, 0x60);
    player_.FmWrite(4, 0x80);
    player_.FmWrite(3, 0xC0);
    player_.FmWrite(4, 0x02);
    if (machine_.In(kFmStatusPort) & kTimer2Flag) {
      fmStatus_ |= kFmTimerFailed;
      continue;
    }
    uint32_t polls = 0;
    while (!(machine_.In(kFmStatusPort) & kTimer2Flag)) {
      // The limit keeps a chip that does not answer from hanging the start.
      if (++polls == 65535) {
        fmStatus_ |= kFmTimerFailed;
        break;
      }
    }
  }
  player_.FmWrite(4, 0x60);
  player_.FmWrite(4, 0x80);
  machine_.EnableInterrupts();
}

// The timer flags must all be clear after a reset, and after the timer has been started exactly
// C0h must show among the top three bits. The 200 reads serve as the delay in between.
void Show::DetectChip() {
  player_.FmWrite(1, 0);
  player_.FmWrite(4, 0x60);
  player_.FmWrite(4, 0x80);
  const uint8_t first = machine_.In(kFmStatusPort);
  player_.FmWrite(2, 0xFF);
  player_.FmWrite(4, 0x21);
  uint8_t last = 0;
  for (int i = 0; i < 200; ++i) last = machine_.In(kFmStatusPort);
  player_.FmWrite(4, 0x60);
  player_.FmWrite(4, 0x80);
  if ((first & kTimerFlagsMask) != 0 || (last & kTimerFlagsMask) != 0xC0) fmStatus_ |= kFmNotDetected;
}

void Show::SetUpFm() {
  TestTimer();
  DetectChip();
  player_.FmWrite(1, 0x40);
  player_.FmWrite(4, 0);
  player_.FmWrite(8, 0);
  player_.ClearVoiceRegisters();
  player_.FmWrite(1, 0x20);
  player_.FmWrite(8, 0x40);
  player_.FmWrite(0xBD, 0);
}

void Show::HookInterrupts() {
  // Saved before the new handlers go in, since those call the old ones.
  oldTimer_ = machine_.GetVector(Machine::kTimerVector);
  oldKeyboard_ = machine_.GetVector(Machine::kKeyboardVector);
  machine_.SetVector(Machine::kTimerVector, [this] {
    // Without a working chip the music is skipped, but ticks_ still counts, because the scroller
    // depends on it.
    if (fmStatus_ == 0) player_.MusicTick();
    ++ticks_;
    oldTimer_();
    // Until it gets this command the interrupt controller holds back further timer interrupts.
    machine_.Out(kInterruptController, kEndOfInterrupt);
  });
  // Only the three keys that end the show reach the BIOS; every other key is swallowed here.
  machine_.SetVector(Machine::kKeyboardVector, [this] {
    if (EndsShow(machine_.In(kKeyboardData))) oldKeyboard_();
    machine_.Out(kInterruptController, kEndOfInterrupt);
  });
}

void Show::UnhookInterrupts() {
  machine_.SetVector(Machine::kTimerVector, oldTimer_);
  machine_.SetVector(Machine::kKeyboardVector, oldKeyboard_);
}

void Show::StartUp() {
  SetUpScreen();
  BuildPaletteAndTables();
  RenderGlyphSheet();
  DrawBackground();
  SetUpFm();
  // The player must be started before the hook below, as the timer handler may call MusicTick from
  // then on. The screen comes back last, so none of the drawing shows.
  if (fmStatus_ == 0) player_.Start();
  HookInterrupts();
  ScreenOff(false);
}

void Show::Flip() {
  std::swap(displayPage_, drawPage_);
  painter_.SetStartAddress(displayPage_);
}

void Show::WaitForRetrace() {
  // Waits out a retrace already under way. Without this, two calls in one retrace would both
  // return at once and the frame rate would break.
  while (machine_.In(kInputStatus) & kRetraceBit) {
  }
  while (!(machine_.In(kInputStatus) & kRetraceBit)) {
  }
}

void Show::ShimmerStep() {
  for (int i = 0; i < kShimmerCount; ++i) {
    painter_.SetDac(kShimmerFirst + i, ShimmerColour(i, shimmerPhase_));
  }
  shimmerPhase_ = (shimmerPhase_ + 1) % kShimmerCount;
}

// Works in two phases. While characters are left, each step sets one glyph after at least one
// tick. Once the line is full it rests until ticks_ passes 50, then moves up one row per step, now
// with delay 0. After 16 steps the next line begins, and the last line is followed by the first.
// Each call does at most one step.
void Show::Scroller() {
  const auto& line = ScrollerCodes()[scroller_.line];
  if (scroller_.character == kScrollerLineLength && ticks_ > static_cast<uint32_t>(scroller_.delay)) {
    // Rows 184 to 198 move to 183 to 197 on the same page, which works because CopyBytes goes
    // upwards from the lowest address.
    painter_.CopyRows(kBackgroundPage, kBackgroundPage, kTextRow + 1, kTextRows, kTextRow);
    if (++scroller_.scrollStep == kCellSize) {
      scroller_.scrollStep = 0;
      scroller_.line = (scroller_.line + 1) % kScrollerLines;
      scroller_.character = 0;
    }
    ticks_ = 0;
    scroller_.delay = 0;
  } else if (scroller_.character < kScrollerLineLength && ticks_ >= 1) {
    // Half a cell; 8 keeps x a multiple of 4, as CopyCell needs.
    const int indent = (ScrollerFlags()[scroller_.line] & 1) ? 8 : 0;
    painter_.CopyCell(line[scroller_.character], kBackgroundPage,
                      kCellSize * scroller_.character + indent, kTextRow);
    ++scroller_.character;
    ticks_ = 0;
    scroller_.delay = kLineDelay;
  }
  // Done in every frame, even without a step, because the two display pages alternate and the
  // hidden one still holds older text.
  painter_.CopyRows(kBackgroundPage, drawPage_, kTextRow, kTextRows, kTextRow);
}

void Show::Frame() {
  // Shows the page finished in the previous frame. Waiting for the retrace before drawing lets the
  // new start address take effect, so the plasma goes to a page no longer on screen.
  Flip();
  WaitForRetrace();
  painter_.Plasma(drawPage_, frameCounter_, sine_);
  Scroller();
  ShimmerStep();
  // Wraps at 256, as does the sine index it feeds.
  ++frameCounter_;
}

void Show::WriteFadedDac(int level) {
  // The shimmer entries are refreshed before scaling, so the lines keep moving while they darken.
  for (int i = 0; i < kShimmerCount; ++i) saved_[kShimmerFirst + i] = ShimmerColour(i, shimmerPhase_);
  shimmerPhase_ = (shimmerPhase_ + 1) % kShimmerCount;
  for (int i = 0; i < 256; ++i) {
    const Rgb c = saved_[i];
    // A component of 40 at level 31 becomes 1240 / 63 = 19; level 0 makes everything black.
    painter_.SetDac(i, {static_cast<uint8_t>(c.r * level / 63), static_cast<uint8_t>(c.g * level / 63),
                        static_cast<uint8_t>(c.b * level / 63)});
  }
}

// Music and picture fade side by side: the timer handler lowers the volume while this loop darkens
// the DAC. A stop request cuts the loop short, but the clean-up below still runs.
void Show::Exit() {
  player_.SetFading();
  for (int level = kFadeFrames - 1; level >= 0 && !machine_.StopRequested(); --level) {
    WaitForRetrace();
    Flip();
    painter_.Plasma(drawPage_, frameCounter_++, sine_);
    Scroller();
    WriteFadedDac(level);
  }
  // Must come before the keys go off, or a timer tick could start a new note afterwards.
  UnhookInterrupts();
  // False when the chip failed its tests, since Start was then not called.
  if (player_.Playing()) player_.KeyOffAll();
  WaitForRetrace();
  ScreenOff(true);
  painter_.FillWindow(0);
  machine_.BiosSetMode(3);
}

int Show::Run() {
  StartUp();
  while (!machine_.BiosKeyAvailable() && !machine_.StopRequested()) Frame();
  // Takes the key that ended the show out of the BIOS buffer. After a stop request there may be
  // none, hence the test.
  if (machine_.BiosKeyAvailable()) machine_.BiosReadKey();
  Exit();
  return 0;
}

}  // namespace intro
