/*
 * Pins the packed layout, the day number arithmetic, the seconds conversions, the two-digit year
 * rule and the weekday. Known dates anchor the conversions, and round trips over long ranges then
 * show that the two directions agree. Both kinds are needed, because a round trip alone would
 * still pass if both directions were off by the same amount.
 */
#include "fidoutil/date_time.h"

#include <gtest/gtest.h>

#include <random>

namespace fido {
namespace {

DateTimeRec D(int year, int month, int day, int hour = 0, int min = 0, int sec = 0) {
  return {static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day),
          static_cast<uint16_t>(hour), static_cast<uint16_t>(min),   static_cast<uint16_t>(sec)};
}

TEST(PackTimeTest, LayoutOfTheDosPackedValue) {
  // 15 March 2005 07:05:09: date word (25 << 9) | (3 << 5) | 15, time word (7 << 11) | (5 << 5)
  // | 4.
  const PackedDateTime packed = PackTime(D(2005, 3, 15, 7, 5, 9));
  EXPECT_EQ(packed >> 16, (25u << 9) | (3u << 5) | 15u);
  EXPECT_EQ(packed & 0xFFFF, (7u << 11) | (5u << 5) | 4u);
  EXPECT_EQ(UnpackTime(packed), D(2005, 3, 15, 7, 5, 8));  // the odd second is lost
  // With all bits set, each field shows the largest value its width can hold; the 31 stored for
  // seconds doubles to 62.
  EXPECT_EQ(UnpackTime(0xFFFFFFFFu), D(2107, 15, 31, 31, 63, 62));
  EXPECT_EQ(UnpackTime(0), D(1980, 0, 0));
}

TEST(PackTimeTest, OutOfRangeFieldsDoNotSpillIntoTheirNeighbours) {
  // Month 16, day 33 and minute 64 lose their top bit and become 0, 1 and 0. Hour 24 and second 60
  // fit their widths, so they survive although no clock shows them.
  const PackedDateTime packed = PackTime(D(1994, 16, 33, 24, 64, 60));
  EXPECT_EQ(UnpackTime(packed), D(1994, 0, 1, 24 & 0x1F, 0, 60 & 0x3E));
}

TEST(JulianDayTest, KnownDaysAndRoundTrip) {
  EXPECT_EQ(DayNumberOfDate(D(1970, 1, 1)), kUnixEpochDayNumber);
  EXPECT_EQ(DayNumberOfDate(D(2000, 1, 1)), 2451545);
  EXPECT_EQ(DayNumberOfDate(D(2000, 3, 1)) - DayNumberOfDate(D(2000, 2, 28)), 2);  // leap year
  EXPECT_EQ(DayNumberOfDate(D(1900, 3, 1)) - DayNumberOfDate(D(1900, 2, 28)), 1);  // not one
  // The range crosses 1900 and 2100, which have no leap day, and 2000, which has one. The
  // assertion stops the loop at the first day that fails.
  for (int32_t n = DayNumberOfDate(D(1899, 12, 25)); n < DayNumberOfDate(D(2110, 1, 10)); ++n) {
    ASSERT_EQ(DayNumberOfDate(DateOfDayNumber(n)), n);
  }
  EXPECT_EQ(DateOfDayNumber(2451604), D(2000, 2, 29));
}

TEST(UnixTimeTest, EpochLeapDayAndRoundTrip) {
  EXPECT_EQ(DateTimeToUnix(D(1970, 1, 1)), 0);
  EXPECT_EQ(DateTimeToUnix(D(1970, 1, 2)), 86400);
  EXPECT_EQ(UnixToDateTime(DateTimeToUnix(D(2000, 2, 29))), D(2000, 2, 29));
  EXPECT_EQ(DateTimeToUnix(D(2038, 1, 19, 3, 14, 8)), int64_t{1} << 31);  // past 32 signed bits
  // Plain division would round -1 to day 0 and leave a negative rest; the result must be the last
  // second of the day before.
  EXPECT_EQ(UnixToDateTime(-1), D(1969, 12, 31, 23, 59, 59));
  EXPECT_EQ(UnixToDateTime(4294967295), D(2106, 2, 7, 6, 28, 15));
  // The fixed seed repeats the same sequence, so a failure can be reproduced.
  std::mt19937 random(7);
  // The upper end is the last second of 2107, the last year a packed value can hold.
  std::uniform_int_distribution<int64_t> seconds(0, DateTimeToUnix(D(2107, 12, 31, 23, 59, 59)));
  for (int i = 0; i < 10000; ++i) {
    int64_t s = seconds(random);
    ASSERT_EQ(DateTimeToUnix(UnixToDateTime(s)), s);
  }
}

TEST(UnixTimeTest, PackedToUnixUsesTheUnpackedValue) {
  // Second 1 is halved to 0 when packed, so the result equals midnight.
  EXPECT_EQ(PackedToUnix(PackTime(D(1980, 1, 1, 0, 0, 1))), DateTimeToUnix(D(1980, 1, 1)));
  EXPECT_EQ(PackedToUnix(PackTime(D(2005, 3, 15, 7, 5, 9))),
            DateTimeToUnix(D(2005, 3, 15, 7, 5, 8)));
}

TEST(YearFromTwoDigitsTest, WindowTurnsAtEighty) {
  const std::pair<int, int> cases[] = {{79, 2079}, {80, 1980}, {0, 2000}, {99, 1999}, {5, 2005}};
  for (auto [twoDigits, year] : cases) EXPECT_EQ(YearFromTwoDigits(twoDigits), year) << twoDigits;
}

TEST(WeekdayOfDateTest, SundayIsZero) {
  EXPECT_EQ(WeekdayOfDate(D(1970, 1, 1)), 4);    // a Thursday
  EXPECT_EQ(WeekdayOfDate(D(2026, 12, 20)), 0);  // a Sunday
  EXPECT_EQ(WeekdayOfDate(D(2000, 2, 29)), 2);   // a Tuesday
}

}  // namespace
}  // namespace fido
