// The entries of ARJ and ARC archives, read from their headers. Those archives are unpacked and
// packed by outside programs; this is how pelk checks, before and after, what they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "pelk/archive_listing.h"

namespace pelk {

// How the two kinds' archives begin: an ARJ header with its two-byte mark, an ARC one with a byte.
inline constexpr uint8_t kArjMark0 = 0x60, kArjMark1 = 0xEA;
inline constexpr uint8_t kArcMark = 0x1A;

// Reads up to n bytes at the offset into the buffer; returns how many it read (fewer only at the
// end of the archive).
using ReadAtFunction = std::function<size_t(int64_t offset, void* buffer, size_t n)>;

// An entry is a plain file when ARJ calls it binary or text and it has no extended headers. The
// main header is not listed.
ArchiveListing ListArjEntries(const ReadAtFunction& readAt);

// An entry is a plain file when its method is one of those below 20 (higher methods are
// information and folder records).
ArchiveListing ListArcEntries(const ReadAtFunction& readAt);

}  // namespace pelk
