// A damaged *.MSG folder: the first piece is the last-read file, the next ones the messages 1.msg
// to 7.msg (an empty piece leaves a gap in the numbers).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/msgbase_walk.h"

namespace {

constexpr size_t kMessageFiles = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = fuzz::SplitFiles(data, size, kMessageFiles + 1);
  std::vector<fuzz::NamedFile> files = {{"lastread", pieces[0]}};
  for (size_t i = 1; i <= kMessageFiles; ++i)
    files.push_back({std::to_string(i) + ".msg", pieces[i]});
  const std::string dir = fuzz::ScratchDir() + "net/";
  fuzz::PlaceFiles(dir, files);
  fuzz::WalkArea("F" + dir, static_cast<int64_t>(size) + 1);
  return 0;
}
