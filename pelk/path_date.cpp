/*
 * Formats a clock reading as weekday, month, day, time and year, and adds the UTC offset when TZ
 * is set and not empty. The offset is worked out for the reading's own date, so a fixed clock
 * gives the offset of that date, not today's.
 */
#include "pelk/path_date.h"

#include <cstdlib>
#include <ctime>

#include "fidoutil/date_text.h"
#include "fidoutil/number_text.h"

namespace pelk {

namespace {

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The offset from UTC that the zone of TZ has at this local wall-clock time.
long LocalOffsetSeconds(const fido::DateTimeRec& local) {
  tzset();
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.min;
  tm.tm_sec = local.sec;
  // -1 has mktime find out from the zone's rules whether summer time holds then.
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  std::tm resolved{};
  // A time that cannot be converted counts as offset 0 and shows as UTC+0000.
  if (when == static_cast<std::time_t>(-1) || localtime_r(&when, &resolved) == nullptr) return 0;
  return resolved.tm_gmtoff;
}

}  // namespace

std::string UtcOffsetText(long secondsEast) {
  // The sign is taken off before dividing: -12600 gives 210 minutes, so UTC-0330.
  const long minutes = (secondsEast < 0 ? -secondsEast : secondsEast) / 60;
  return std::string(" UTC") + (secondsEast < 0 ? "-" : "+") + fido::ZeroPad(minutes / 60, 2) +
         fido::ZeroPad(minutes % 60, 2);
}

std::string PathDateText(const fido::ClockReading& now) {
  const fido::DateTimeRec& t = now.dateTime;
  // Weekday 0 is Sunday; the remainder wraps 7 to Sunday too.
  std::string text = std::string(kWeekdays[now.weekday % 7]) + " " + fido::MonthAbbrev(t.month) +
                     " " + fido::ZeroPad(t.day, 2) + " " + fido::ZeroPad(t.hour, 2) + ":" +
                     fido::ZeroPad(t.min, 2) + ":" + fido::ZeroPad(t.sec, 2) + " " +
                     fido::ZeroPad(t.year, 4);
  const char* tz = std::getenv("TZ");
  if (tz != nullptr && *tz != '\0') text += UtcOffsetText(LocalOffsetSeconds(t));
  return text;
}

}  // namespace pelk
