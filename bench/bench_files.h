// Scratch files for the file benchmarks, made and removed through the platform layer.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// A fresh folder under $TMPDIR (or /tmp), removed with its files when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The folder joined with a name.
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;  // ends in "/"
};

// Writes `size` bytes that do not repeat in any short period (no file system can shortcut them).
void WriteScratchFile(const std::string& path, size_t size);

// Reads the whole file through the platform layer with the same buffer the file helpers use;
// returns the number of bytes (to keep the reads from being optimised away).
size_t ReadWholeFile(const std::string& path);

}  // namespace bench
