/*
 * Checks the map through its own calls, without a folder. One test removes numbers from the top
 * down and expects the highest to fall to the next one left; the other passes numbers outside the
 * range. Each starts from a fresh map.
 */
#include "msgbase/fido/presence_map.h"

#include <gtest/gtest.h>

namespace msgbase {
namespace {

TEST(PresenceMap, TheHighestFallsBackToTheNextLowerWhenRemoved) {
  PresenceMap map;
  // 63 and 127 are the last bits of their words, 64 and 128 the first of the next, so the
  // fallbacks below both cross words and stay within one.
  for (int32_t n : {1, 63, 64, 127, 128, 31999}) map.Set(n, true);
  EXPECT_EQ(map.Highest(), 31999);
  EXPECT_EQ(map.Count(), 6);
  struct Case {
    int32_t removed;
    int32_t highest;
  };
  // Across word boundaries of the map, and a number that was never there.
  for (const Case& c : {Case{31999, 128}, Case{5, 128}, Case{128, 127}, Case{127, 64},
                        Case{64, 63}, Case{63, 1}, Case{1, 0}}) {
    SCOPED_TRACE(c.removed);
    map.Set(c.removed, false);
    EXPECT_FALSE(map.Has(c.removed));
    EXPECT_EQ(map.Highest(), c.highest);
  }
  EXPECT_EQ(map.Count(), 0);
  map.Set(200, true);
  EXPECT_EQ(map.Highest(), 200);
}

TEST(PresenceMap, NumbersOutsideTheAreaAreNeverMarked) {
  PresenceMap map;
  for (int32_t n : {-1, 0, 32000, 65535}) {
    map.Set(n, true);
    EXPECT_FALSE(map.Has(n)) << n;
  }
  EXPECT_EQ(map.Highest(), 0);
  EXPECT_EQ(map.Count(), 0);
  map.Set(31999, true);
  // A removal outside the range must leave the highest number alone.
  map.Set(32000, false);
  EXPECT_EQ(map.Highest(), 31999);
  map.Clear();
  EXPECT_EQ(map.Highest(), 0);
  EXPECT_FALSE(map.Has(31999));
}

}  // namespace
}  // namespace msgbase
