// How much one archive from a link may unpack: a small archive that expands without end (a "zip
// bomb") must not fill the disk and stop the run.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

inline constexpr int64_t kUnpackRatio = 100;               // times the archive's size
inline constexpr int64_t kUnpackFloor = 64 * 1024 * 1024;  // allowed to any archive
inline constexpr int64_t kUnpackFreeShare = 2;             // at most 1/2 of the free space

// The bytes an archive of that size may unpack where that much space is free: the larger of
// kUnpackRatio times its size and kUnpackFloor, but never more than 1/kUnpackFreeShare of the
// free space.
int64_t UnpackLimit(int64_t archiveSize, int64_t freeSpace);

// The limit for the archive at the path unpacked into the folder, from the archive's size and the
// folder's free space. Throws dos::IoError when either cannot be read.
int64_t UnpackLimitFor(const std::string& archivePath, const std::string& folder);

}  // namespace pelk
