/*
 * Keeps free frames in a fixed array in which offset 0 marks an empty slot. Add fills the first
 * gap, including those TakeBestFit leaves, and used_ limits the scans to slots filled since Reset.
 */
#include "msgbase/squish/free_frame_cache.h"

namespace msgbase::squish {

void FreeFrameCache::Reset(bool loaded) {
  entries_.fill({});
  used_ = 0;
  loaded_ = loaded;
}

bool FreeFrameCache::Add(uint32_t offset, uint32_t frameLength) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].offset != 0) continue;
    entries_[i] = {offset, frameLength};
    if (i >= used_) used_ = i + 1;
    return true;
  }
  return false;
}

std::optional<FreeFrameCache::Entry> FreeFrameCache::TakeBestFit(uint32_t needed) {
  size_t best = used_;
  for (size_t i = 0; i < used_; ++i) {
    const Entry& e = entries_[i];
    // The length must exceed the need: for 100, a frame of 100 is passed over and 101 fits.
    if (e.offset == 0 || e.frameLength <= needed) continue;
    if (best == used_ || e.frameLength < entries_[best].frameLength) best = i;
  }
  if (best == used_) return std::nullopt;
  Entry taken = entries_[best];
  entries_[best] = {};
  return taken;
}

size_t FreeFrameCache::Count() const {
  size_t n = 0;
  for (size_t i = 0; i < used_; ++i) n += entries_[i].offset != 0 ? 1 : 0;
  return n;
}

}  // namespace msgbase::squish
