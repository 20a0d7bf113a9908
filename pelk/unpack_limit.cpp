/*
 * Turns an archive's size and a folder's free space, both read by UnpackLimitFor, into one byte
 * limit worked out by UnpackLimit.
 */
#include "pelk/unpack_limit.h"

#include <algorithm>
#include <limits>

#include "dos/errors.h"
#include "dos/fsops.h"

namespace pelk {

int64_t UnpackLimit(int64_t archiveSize, int64_t freeSpace) {
  // Capping the size at this quotient first keeps the multiplication below within int64_t.
  const int64_t most = std::numeric_limits<int64_t>::max() / kUnpackRatio;
  const int64_t bySize = std::max(std::min(archiveSize, most) * kUnpackRatio, kUnpackFloor);
  return std::min(bySize, freeSpace / kUnpackFreeShare);
}

int64_t UnpackLimitFor(const std::string& archivePath, const std::string& folder) {
  int64_t size = 0;
  dos::ThrowIfError(dos::FileSize(archivePath, size));
  int64_t freeSpace = 0;
  dos::ThrowIfError(dos::FreeSpace(folder, freeSpace));
  return UnpackLimit(size, freeSpace);
}

}  // namespace pelk
