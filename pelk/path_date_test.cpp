/*
 * Compares the date text with fixed readings of 09:05:07 on chosen days of 2026 while TZ changes
 * in the process environment. January and July dates in one zone show that the offset follows
 * summer time.
 */
#include "pelk/path_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace pelk {
namespace {

fido::ClockReading At(uint16_t month, uint16_t day, int weekday) {
  fido::ClockReading now;
  now.dateTime = {2026, month, day, 9, 5, 7};
  now.weekday = weekday;
  return now;
}

TEST(PathDateTest, TheZoneSuffixIsTheOffsetTzGivesForThatLocalTime) {
  struct Case {
    std::optional<std::string> tz;
    uint16_t month, day;
    int weekday;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, 3, 5, 4, "Thu Mar 05 09:05:07 2026"},
      {"", 3, 5, 4, "Thu Mar 05 09:05:07 2026"},
      {"EST5EDT", 1, 12, 1, "Mon Jan 12 09:05:07 2026 UTC-0500"},
      {"EST5EDT", 7, 15, 3, "Wed Jul 15 09:05:07 2026 UTC-0400"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1, 12, 1, "Mon Jan 12 09:05:07 2026 UTC+0100"},
      {"Europe/Berlin", 7, 15, 3, "Wed Jul 15 09:05:07 2026 UTC+0200"},
      {"Asia/Kolkata", 3, 5, 4, "Thu Mar 05 09:05:07 2026 UTC+0530"},
      {"UTC", 3, 5, 4, "Thu Mar 05 09:05:07 2026 UTC+0000"},
  };
  for (const Case& c : cases) {
    // Unset and set but empty are separate cases: setenv with an empty value leaves TZ present,
    // and both must give no suffix.
    if (c.tz) {
      setenv("TZ", c.tz->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    EXPECT_EQ(PathDateText(At(c.month, c.day, c.weekday)), c.expected) << c.tz.value_or("unset");
  }
  // The environment outlives the test, so TZ is removed and tzset makes the C library drop the
  // last case's zone.
  unsetenv("TZ");
  tzset();
}

TEST(PathDateTest, OffsetTexts) {
  EXPECT_EQ(UtcOffsetText(-5 * 3600), " UTC-0500");
  EXPECT_EQ(UtcOffsetText(3600), " UTC+0100");
  // -12600 seconds is 3 h 30 min west; rounding the hours down would give -04.
  EXPECT_EQ(UtcOffsetText(-(3 * 3600 + 30 * 60)), " UTC-0330");
  EXPECT_EQ(UtcOffsetText(0), " UTC+0000");
}

}  // namespace
}  // namespace pelk
