// The headless front end: every frame as a PPM picture, the audio as a WAV file, keys pressed at
// chosen frames. Emulated time advances 1/70 s per frame, so two runs give the same files. The
// WAV holds the audio of exactly the frames taken: the limit, or fewer when the show ended first.
#pragma once

#include <string>

#include "intro/machine.h"
#include "intro/options.h"

namespace intro {

inline constexpr int64_t kSamplesPerFrame = kSampleRate / 70;
static_assert(kSamplesPerFrame * 70 == kSampleRate, "a frame holds a whole number of samples");

// Makes the folder of the frames, with its parents, when missing; returns an error text or "".
std::string MakeRecordFolder(const std::string& dir);

class Recorder {
 public:
  Recorder(Machine& machine, const Options& options);
  // Writes the WAV file of the recorded frames; returns an error text or "".
  std::string Finish();
  // The first write error of a frame, or "".
  const std::string& Error() const { return error_; }
  // The frames the monitor showed within the limit, each one recorded.
  int64_t FramesTaken() const { return framesTaken_; }

 private:
  void OnRetrace(int64_t frame);

  Machine& machine_;
  const Options& options_;
  std::string error_;
  int64_t framesTaken_ = 0;
};

// One 320 × 200 frame as a binary PPM (P6) file.
bool WritePpm(const std::string& path, const std::vector<uint8_t>& rgb);
// 16-bit mono PCM at the show's sample rate.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples);

}  // namespace intro
