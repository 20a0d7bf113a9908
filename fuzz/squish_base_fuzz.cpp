// A damaged Squish base: the pieces are the ".sqd", ".sqi" and ".sql" files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/msgbase_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = fuzz::SplitFiles(data, size, 3);
  const std::string dir = fuzz::ScratchDir();
  fuzz::PlaceFiles(dir,
                   {{"area.sqd", pieces[0]}, {"area.sqi", pieces[1]}, {"area.sql", pieces[2]}});
  fuzz::WalkArea("S" + dir + "area", static_cast<int64_t>(size) + 1);
  return 0;
}
