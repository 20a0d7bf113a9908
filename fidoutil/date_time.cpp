/*
 * Converts between records, packed values, day numbers and seconds. The day number is the hub: the
 * seconds conversions and the weekday go through it, and a packed value is unpacked to a record
 * first. DayNumberOfDate and DateOfDayNumber must therefore remain inverses of each other, or
 * times in seconds would drift by days.
 */
#include "fidoutil/date_time.h"

#include "fidoutil/clock.h"

namespace fido {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Division that rounds toward minus infinity, so that times before 1970 land on the right day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// Each field is masked before it is shifted, so an oversized one cannot reach its neighbour. Years
// wrap modulo 128: 2005 is stored as 25, while 1979 gives 127 and reads back as 2107.
PackedDateTime PackTime(const DateTimeRec& t) {
  return (uint32_t{t.sec} >> 1 & 0x1F) | (uint32_t{t.min} & 0x3F) << 5 |
         (uint32_t{t.hour} & 0x1F) << 11 | (uint32_t{t.day} & 0x1F) << 16 |
         (uint32_t{t.month} & 0x0F) << 21 | (static_cast<uint32_t>(t.year - 1980) & 0x7F) << 25;
}

DateTimeRec UnpackTime(PackedDateTime packed) {
  DateTimeRec t;
  t.sec = static_cast<uint16_t>((packed & 0x1F) * 2);
  t.min = static_cast<uint16_t>(packed >> 5 & 0x3F);
  t.hour = static_cast<uint16_t>(packed >> 11 & 0x1F);
  t.day = static_cast<uint16_t>(packed >> 16 & 0x1F);
  t.month = static_cast<uint16_t>(packed >> 21 & 0x0F);
  t.year = static_cast<uint16_t>((packed >> 25) + 1980);
  return t;
}

// The Julian day count with March as the first month, so the leap day ends the year.
int32_t DayNumberOfDate(const DateTimeRec& date) {
  int32_t m = date.month;
  int32_t y = date.year;
  if (m == 1 || m == 2) {
    y -= 1;
    m += 12;
  }
  m -= 3;
  int32_t c = y / 100;
  int32_t a = y % 100;
  // The terms count days in whole centuries, years and months since March. For 1 January 1970, m
  // is 10 and y is 1969: 693960 + 25202 + 306 + 1 + 1721119 = 2440588.
  return (146097 * c) / 4 + (1461 * a) / 4 + (153 * m + 2) / 5 + date.day + 1721119;
}

// Peels off centuries, then years, then months counted from March. For 2451604 this gives y = 19,
// a = 99, m = 11 and day 29; since m is at least 10, the month falls in the next calendar year,
// making 29 February 2000.
DateTimeRec DateOfDayNumber(int32_t dayNumber) {
  int32_t j = 4 * (dayNumber - 1721119) - 1;
  int32_t y = j / 146097;
  int32_t d = (j % 146097) / 4;
  j = 4 * d + 3;
  int32_t a = j / 1461;
  d = ((j % 1461) + 4) / 4;
  j = 5 * d - 3;
  int32_t m = j / 153;
  DateTimeRec date;
  date.day = static_cast<uint16_t>(((j % 153) + 5) / 5);
  int32_t year = 100 * y + a;
  if (m >= 10) {
    m -= 12;
    year += 1;
  }
  date.month = static_cast<uint16_t>(m + 3);
  date.year = static_cast<uint16_t>(year);
  return date;
}

DateTimeRec UnixToDateTime(int64_t seconds) {
  // Rounding down keeps the rest within 0 to 86399. Second -1 gives day -1 and rest 86399, which
  // is 23:59:59 on 31 December 1969.
  int64_t days = FloorDiv(seconds, kSecondsPerDay);
  int64_t rest = seconds - days * kSecondsPerDay;
  DateTimeRec t = DateOfDayNumber(static_cast<int32_t>(days + kUnixEpochDayNumber));
  t.hour = static_cast<uint16_t>(rest / 3600);
  t.min = static_cast<uint16_t>(rest % 3600 / 60);
  t.sec = static_cast<uint16_t>(rest % 60);
  return t;
}

int64_t DateTimeToUnix(const DateTimeRec& t) {
  return (int64_t{DayNumberOfDate(t)} - kUnixEpochDayNumber) * kSecondsPerDay +
         int64_t{t.hour} * 3600 + int64_t{t.min} * 60 + t.sec;
}

int64_t PackedToUnix(PackedDateTime packed) { return DateTimeToUnix(UnpackTime(packed)); }

PackedDateTime CurrentPackedTime() { return PackTime(Now().dateTime); }

uint16_t YearFromTwoDigits(int twoDigitYear) {
  return static_cast<uint16_t>(twoDigitYear < 80 ? 2000 + twoDigitYear : 1900 + twoDigitYear);
}

int WeekdayOfDate(const DateTimeRec& date) {
  // Julian day 0 was a Monday, so day n is weekday (n + 1) mod 7 counted from Sunday.
  int32_t n = DayNumberOfDate(date);
  // The remainder of a negative number is negative in C++, so 7 is added before the second modulo
  // to stay within 0 to 6.
  return static_cast<int>(((n + 1) % 7 + 7) % 7);
}

}  // namespace fido
