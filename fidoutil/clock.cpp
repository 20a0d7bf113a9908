/*
 * Supplies the current date, time and weekday, either from FIDO_CLOCK or from the machine's local
 * time. Now tries the fixed value first and falls back to LocalNow when it is unset or malformed.
 */
#include "fidoutil/clock.h"

#include <cstdlib>
#include <ctime>
#include <string_view>

namespace fido {
namespace {

// Reads `count` digits at `at`; false when one is not a digit.
bool Digits(std::string_view text, size_t at, size_t count, uint16_t& value) {
  value = 0;
  // Does no bounds check of its own: the caller must ensure that at + count lies within the text.
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
  }
  return true;
}

// "YYYY-MM-DD HH:MM:SS" exactly.
bool ParseFixedClock(std::string_view text, DateTimeRec& t) {
  // The length is tested first, which keeps every index used here and in Digits in range.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return false;
  }
  return Digits(text, 0, 4, t.year) && Digits(text, 5, 2, t.month) && Digits(text, 8, 2, t.day) &&
         Digits(text, 11, 2, t.hour) && Digits(text, 14, 2, t.min) && Digits(text, 17, 2, t.sec);
}

DateTimeRec LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTimeRec t;
  // tm_year counts from 1900 and tm_mon from 0.
  t.year = static_cast<uint16_t>(local.tm_year + 1900);
  t.month = static_cast<uint16_t>(local.tm_mon + 1);
  t.day = static_cast<uint16_t>(local.tm_mday);
  t.hour = static_cast<uint16_t>(local.tm_hour);
  t.min = static_cast<uint16_t>(local.tm_min);
  t.sec = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);  // a leap second
  return t;
}

}  // namespace

ClockReading Now() {
  ClockReading reading;
  const char* fixed = std::getenv("FIDO_CLOCK");
  // A failed parse may leave some fields already written; LocalNow replaces the whole record.
  if (fixed == nullptr || !ParseFixedClock(fixed, reading.dateTime)) reading.dateTime = LocalNow();
  reading.weekday = WeekdayOfDate(reading.dateTime);
  return reading;
}

}  // namespace fido
