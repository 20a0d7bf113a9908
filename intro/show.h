// The show: start-up, one frame of the main loop, the scroller, the fade and the exit, driven
// through the machine's ports, memory and interrupts.
#pragma once

#include <array>
#include <cstdint>

#include "intro/machine.h"
#include "intro/painter.h"
#include "intro/player.h"

namespace intro {

inline constexpr int kFadeFrames = 64;
inline constexpr uint8_t kFmTimerFailed = 1;
inline constexpr uint8_t kFmNotDetected = 2;

// Where the scroller stands.
struct ScrollerState {
  int line = 0;
  int character = 0;   // 0 … 20; 20 means the line is complete
  int scrollStep = 0;  // 0 … 15
  int delay = 0;
};

class Show {
 public:
  explicit Show(Machine& machine);

  // Start-up, the main loop until the BIOS has a key (or the front end stops the run), the fade
  // and the exit. Returns the exit code, 0.
  int Run();

  // The parts of the run, for tests.
  void StartUp();
  void Frame();
  void Scroller();
  void Exit();

  uint8_t FmStatus() const { return fmStatus_; }
  const ScrollerState& Scroll() const { return scroller_; }
  uint16_t DrawingPage() const { return drawPage_; }
  uint32_t Ticks() const { return ticks_; }
  const MusicPlayer& Player() const { return player_; }

 private:
  void SetUpScreen();
  void BuildPaletteAndTables();
  void RenderGlyphSheet();
  void DrawBackground();
  void SetUpFm();
  void TestTimer();
  void DetectChip();
  void HookInterrupts();
  void UnhookInterrupts();
  void Flip();
  void WaitForRetrace();
  void ShimmerStep();
  void WriteFadedDac(int level);
  void ScreenOff(bool off);

  Machine& machine_;
  Painter painter_;
  MusicPlayer player_;
  std::array<uint16_t, 200> rows_{};
  std::array<int8_t, 256> sine_{};
  std::array<Rgb, 256> saved_{};
  uint8_t fmStatus_ = 0;
  uint16_t displayPage_ = kPageA;
  uint16_t drawPage_ = kPageB;
  uint8_t frameCounter_ = 0;
  int shimmerPhase_ = 0;
  uint32_t ticks_ = 0;  // raised by the timer interrupt, reset by the scroller
  ScrollerState scroller_;
  Machine::Handler oldTimer_, oldKeyboard_;
};

}  // namespace intro
