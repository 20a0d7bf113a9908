#include "pelk/unpack_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "dos/errors.h"
#include "dos/test_dir.h"

namespace pelk {
namespace {

constexpr int64_t kMiB = 1024 * 1024;

TEST(UnpackLimit, TheLargerOfTheRatioAndTheFloorWithinHalfTheFreeSpace) {
  struct Case {
    int64_t archiveSize, freeSpace, limit;
  } cases[] = {
      {0, 100 * 1024 * kMiB, kUnpackFloor},              // any archive may have the floor
      {kMiB, 100 * 1024 * kMiB, 100 * kMiB},             // a larger one, its ratio
      {4 * kMiB, 1024 * kMiB, 400 * kMiB},
      {40 * kMiB, 1024 * kMiB, 512 * kMiB},              // never more than half the free space
      {kMiB, 10 * kMiB, 5 * kMiB},                       // the floor too
      {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
       std::numeric_limits<int64_t>::max() / 2},         // no overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archiveSize);
    EXPECT_EQ(UnpackLimit(c.archiveSize, c.freeSpace), c.limit);
  }
}

TEST(UnpackLimit, ForAnArchiveOnDisk) {
  dos::TestDir dir;
  dir.Write("in/a.zip", "PK");
  EXPECT_GE(UnpackLimitFor(dir / "in/A.ZIP", dir / "in/"), 0);
  EXPECT_LE(UnpackLimitFor(dir / "in/A.ZIP", dir / "in/"), kUnpackFloor);
  EXPECT_THROW(UnpackLimitFor(dir / "in/missing.zip", dir / "in/"), dos::IoError);
}

}  // namespace
}  // namespace pelk
