// What the fuzz targets share: splitting one input into several files, and a scratch folder of
// this process where the parsers that only take a path find those files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Separates the files of one input. A target that reads several files takes the pieces in its
// own fixed order; pieces missing at the end are empty.
inline constexpr std::string_view kFileSeparator = "\n@@next-file@@\n";

// The input cut at each separator; at least `count` pieces (the missing ones empty), the pieces
// past `count` joined into the last one unchanged.
std::vector<std::string> SplitFiles(const uint8_t* data, size_t size, size_t count);

// The folder "pelk-fuzz-PID" below the temporary directory, made on first use and removed with
// its contents when the process exits normally. Ends in "/".
const std::string& ScratchDir();

// Writes each named file into `dir` whole; an empty piece deletes the file instead, so the next
// input does not see what the last one left. Aborts when a file cannot be written: the target
// would test nothing.
struct NamedFile {
  std::string name;
  std::string bytes;
};
void PlaceFiles(const std::string& dir, const std::vector<NamedFile>& files);

// Aborts with the message when a property the target checks does not hold.
void Require(bool holds, const char* what);

}  // namespace fuzz
