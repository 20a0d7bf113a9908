#include "dos/packed_time.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "dos/scoped_env.h"

namespace dos {
namespace {

uint32_t Packed(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day) << 16 |
         static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
}

// What the C library's conversion of the same local time gives.
time_t ByMktime(uint32_t packed) {
  tm local = PackedLocalTime(packed);
  return mktime(&local);
}

// Every quarter of an hour of a year, the hours daylight saving time skips and repeats included,
// and fields past their range, in zones with and without daylight saving time. Each zone is
// asked first without mktime having seen it: a change of TZ must be followed on its own.
TEST(PackedTime, UnpacksAsTheLocalTimeOfTheZoneInTz) {
  for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "UTC0",
                           "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0"}) {
    SCOPED_TRACE(zone);
    ScopedEnv tz("TZ", zone);
    const uint32_t summer = Packed(2026, 7, 1, 12, 0, 0);
    const time_t unpacked = UnpackTime(summer);
    EXPECT_EQ(unpacked, ByMktime(summer));
    int wrong = 0;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        for (int minutes = 0; minutes < 24 * 60; minutes += 15) {
          const uint32_t packed = Packed(2026, month, day, minutes / 60, minutes % 60, 0);
          if (UnpackTime(packed) != ByMktime(packed) && ++wrong <= 5) {
            ADD_FAILURE() << month << "-" << day << " " << minutes / 60 << ":" << minutes % 60;
          }
        }
      }
    }
    for (uint32_t packed : {Packed(2026, 0, 0, 0, 0, 0), Packed(2026, 15, 31, 31, 63, 62),
                            Packed(2026, 2, 31, 24, 60, 60), Packed(2107, 12, 31, 23, 59, 58)}) {
      EXPECT_EQ(UnpackTime(packed), ByMktime(packed)) << std::hex << packed;
    }
  }
}

}  // namespace
}  // namespace dos
