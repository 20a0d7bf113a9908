/*
 * Checks the name table on its own, without files: which record a name gives back, and that
 * growing, reserving and clearing lose or keep nothing they should not.
 */
#include "ra/file_base_names.h"

#include <gtest/gtest.h>

#include <string>

namespace ra {
namespace {

uint32_t Found(const FileBaseNames& names, const std::string& name) {
  uint32_t record = 0;
  EXPECT_TRUE(names.Find(name, record)) << name;
  return record;
}

TEST(FileBaseNames, TheFirstRecordOfANameCountsAndPrefixesAreOtherNames) {
  FileBaseNames names;
  uint32_t record = 0;
  EXPECT_FALSE(names.Find("FOO.ZIP", record));
  names.Add("FOO.ZIP", 4);
  names.Add("FOO.ZI", 5);
  names.Add("FOO.ZIP", 9);
  // The empty name is a key like any other here; leaving out free slots is up to the caller.
  names.Add("", 11);
  EXPECT_EQ(Found(names, "FOO.ZIP"), 4u);
  EXPECT_EQ(Found(names, "FOO.ZI"), 5u);
  EXPECT_EQ(Found(names, ""), 11u);
  EXPECT_FALSE(names.Find("FOO.Z", record));
  EXPECT_FALSE(names.Find("FOO.ZIPX", record));
}

// Filled with room made first (as a file is read) and without (as records are appended).
TEST(FileBaseNames, EveryNameIsFoundAfterTheTableGrewAndNoneAfterClear) {
  constexpr uint32_t kCount = 50000;
  for (const bool reserve : {false, true}) {
    FileBaseNames names;
    if (reserve) names.Reserve(kCount);
    for (uint32_t i = 0; i < kCount; ++i) names.Add("F" + std::to_string(i) + ".ZIP", i);
    // Samples every 997th name; the last one sampled is 49850, so the final name is checked
    // separately below.
    for (uint32_t i = 0; i < kCount; i += 997) {
      EXPECT_EQ(Found(names, "F" + std::to_string(i) + ".ZIP"), i) << reserve;
    }
    EXPECT_EQ(Found(names, "F49999.ZIP"), 49999u);
    names.Clear();
    uint32_t record = 0;
    EXPECT_FALSE(names.Find("F7.ZIP", record));
    // Adding after Clear shows that the emptied table is still usable.
    names.Add("F7.ZIP", 3);
    EXPECT_EQ(Found(names, "F7.ZIP"), 3u);
  }
}

}  // namespace
}  // namespace ra
