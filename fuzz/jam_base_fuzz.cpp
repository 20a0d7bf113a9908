// A damaged JAM base: the pieces are the ".jhr", ".jdt", ".jdx" and ".jlr" files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/msgbase_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = fuzz::SplitFiles(data, size, 4);
  const std::string dir = fuzz::ScratchDir();
  fuzz::PlaceFiles(dir, {{"area.jhr", pieces[0]},
                         {"area.jdt", pieces[1]},
                         {"area.jdx", pieces[2]},
                         {"area.jlr", pieces[3]}});
  fuzz::WalkArea("J" + dir + "area", static_cast<int64_t>(size) + 1);
  return 0;
}
