// A damaged Ezycom base, read as area 1: the pieces are area1/msgh001.bbs, area1/msgt001.bbs,
// msgfast.bbs, msgexprt.bbs, msgcount.bbs and the last-read file lastcomb.bbs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/msgbase_walk.h"
#include "msgbase/ezycom/ezycom_msg_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = fuzz::SplitFiles(data, size, 6);
  const std::string dir = fuzz::ScratchDir() + "ezy/";
  fuzz::PlaceFiles(dir, {{"area1/msgh001.bbs", pieces[0]},
                         {"area1/msgt001.bbs", pieces[1]},
                         {"msgfast.bbs", pieces[2]},
                         {"msgexprt.bbs", pieces[3]},
                         {"msgcount.bbs", pieces[4]},
                         {"lastcomb.bbs", pieces[5]}});
  msgbase::EzyLastReadPath = dir;
  fuzz::WalkArea("E0001" + dir, static_cast<int64_t>(size) + 1);
  return 0;
}
