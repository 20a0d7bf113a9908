// The free frames of a Squish base that a store may reuse, remembered so that a store does not
// walk the free chain: at most kFreeCacheEntries (offset, frame length) pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "msgbase/squish/squish_format.h"

namespace msgbase::squish {

class FreeFrameCache {
 public:
  struct Entry {
    uint32_t offset = 0;  // 0: an empty entry
    uint32_t frameLength = 0;
  };

  bool Loaded() const { return loaded_; }
  // Empties every entry; Loaded() says whether the entries now stand for the base's free chain.
  void Reset(bool loaded);
  // Puts the frame into the first empty entry; false when all are taken.
  bool Add(uint32_t offset, uint32_t frameLength);
  // The entry with the smallest frame length greater than `needed` (the first of equals), taken
  // out of the cache; none when no entry is long enough.
  std::optional<Entry> TakeBestFit(uint32_t needed);
  // Entries in use (empty ones in between do not count).
  size_t Count() const;

 private:
  std::array<Entry, kFreeCacheEntries> entries_{};
  // Entries beyond this one have never been used since the last Reset.
  size_t used_ = 0;
  bool loaded_ = false;
};

}  // namespace msgbase::squish
