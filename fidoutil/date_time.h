// Dates and times in the four forms the system keeps: the six-field record, the 32-bit DOS packed
// value, seconds since 1970, and Julian day numbers. All are local wall-clock times; nothing here
// applies a time zone or daylight saving. No operation validates the fields: out-of-range values
// pass through arithmetically.
#pragma once

#include <cstdint>

namespace fido {

struct DateTimeRec {
  uint16_t year = 0;   // full year: 1994, not 94
  uint16_t month = 0;  // 1 = January
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t min = 0;
  uint16_t sec = 0;

  friend bool operator==(const DateTimeRec&, const DateTimeRec&) = default;
};

// The DOS (FAT directory entry) layout: bits 0-4 seconds/2, 5-10 minutes, 11-15 hours, 16-20 day,
// 21-24 month, 25-31 year-1980. The low 16 bits are the time word, the high 16 the date word.
using PackedDateTime = uint32_t;

// Each field is cut to its bit width; an odd second is rounded down.
PackedDateTime PackTime(const DateTimeRec& t);
// Yields an even second and a year from 1980 to 2107.
DateTimeRec UnpackTime(PackedDateTime packed);

// Julian day number of Year, Month, Day (1 January 1970 is 2440588).
int32_t DayNumberOfDate(const DateTimeRec& date);
// Year, Month, Day of a Julian day number; the time fields are 0.
DateTimeRec DateOfDayNumber(int32_t dayNumber);

// The Julian day number of 1 January 1970.
inline constexpr int32_t kUnixEpochDayNumber = 2440588;

// Seconds since 1 January 1970 00:00:00 on the same local clock. Kept in 64 bits so that no date
// of the packed range overflows; a format that stores 32 bits converts at its field (an unsigned
// 32-bit field reaches 2106).
DateTimeRec UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(const DateTimeRec& t);
int64_t PackedToUnix(PackedDateTime packed);

// The current local date and time (the system clock, see clock.h), packed.
PackedDateTime CurrentPackedTime();

// A two-digit year: below 80 is 2000 + year, 80 and above 1900 + year (79 is 2079, 80 is 1980).
uint16_t YearFromTwoDigits(int twoDigitYear);

// 0 = Sunday.
int WeekdayOfDate(const DateTimeRec& date);

}  // namespace fido
