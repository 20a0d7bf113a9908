// A damaged Hudson base, read as board 1: the pieces are msginfo.bbs, msgidx.bbs, msgtoidx.bbs,
// msghdr.bbs, msgtxt.bbs and lastread.bbs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/msgbase_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = fuzz::SplitFiles(data, size, 6);
  const std::string dir = fuzz::ScratchDir();
  fuzz::PlaceFiles(dir, {{"msginfo.bbs", pieces[0]},
                         {"msgidx.bbs", pieces[1]},
                         {"msgtoidx.bbs", pieces[2]},
                         {"msghdr.bbs", pieces[3]},
                         {"msgtxt.bbs", pieces[4]},
                         {"lastread.bbs", pieces[5]}});
  fuzz::WalkArea("H001" + dir, static_cast<int64_t>(size) + 1);
  return 0;
}
