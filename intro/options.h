// The command line of the show.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace intro {

struct Options {
  std::optional<int64_t> frames;     // stop after this many frames
  std::string recordDir;             // write every frame as DIR/frame-NNNN.ppm (headless)
  std::string wavPath;               // write the audio of the frames (headless)
  std::map<int64_t, uint8_t> keys;   // frame → scan code pressed at its retrace
  bool help = false;
  bool version = false;
  bool Headless() const { return !recordDir.empty() || !wavPath.empty(); }
};

// Parses the arguments (without the program name). Returns an error text, or "" on success.
std::string ParseOptions(int argc, char** argv, Options& options);

// The make code of a key name: esc, enter, space, or a letter a … z; 0 when unknown.
uint8_t ScanCodeOfName(const std::string& name);

}  // namespace intro
