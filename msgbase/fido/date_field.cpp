/*
 * Converts between the header's date field and the message texts "MM-DD-YY" and "HH:MM". Writing
 * picks fixed columns from padded text. Reading recognises the layout by the separators at a few
 * positions, cuts out the columns, turns blanks into zeros and checks the outcome before it
 * touches the caller's strings.
 */
#include "msgbase/fido/date_field.h"

#include <algorithm>

#include "fidoutil/date_text.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"

namespace msgbase {

namespace {

constexpr size_t kFieldWidth = 20;

// Characters from..to of s, counted from 1 as the layouts are written.
std::string Chars(const std::string& s, size_t from, size_t to) {
  // The text must reach at least to column from, or substr throws; callers pad it first.
  return s.substr(from - 1, to - from + 1);
}

std::string TwoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string BlanksToZeros(std::string s) {
  std::replace(s.begin(), s.end(), ' ', '0');
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "MM-DD-YY" and "HH:MM" with digits where the numbers stand and a month from 1 to 12.
bool WellFormed(const std::string& date, const std::string& time) {
  // Indexing is unchecked: it relies on ParseDateField building 8 characters of date and 5 of time
  // in each of its branches.
  if (date[2] != '-' || date[5] != '-' || time[2] != ':') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!IsDigit(date[i])) return false;
  }
  for (size_t i : {0, 1, 3, 4}) {
    if (!IsDigit(time[i])) return false;
  }
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  return month >= 1 && month <= 12;
}

}  // namespace

int MonthNumber(const std::string& abbrev) {
  const std::string upper = fido::UpperText(abbrev);
  for (int month = 1; month <= 12; ++month) {
    if (fido::UpperText(fido::MonthAbbrev(month)) == upper) return month;
  }
  return 0;
}

std::string DateFieldDatePart(const std::string& date) {
  // Only the digit columns are read, so the separators do not matter: "12/31/26" gives "31 Dec 26"
  // just as "12-31-26" does.
  const std::string d = fido::PadRight(date, ' ', 8);
  return Chars(d, 4, 5) + " " + fido::MonthAbbrev(fido::TextToNumber(Chars(d, 1, 2))) + " " +
         Chars(d, 7, 8) + "  ";
}

std::string DateFieldTimePart(const std::string& time) {
  return fido::PadRight(time, ' ', 5) + ":00";
}

bool ParseDateField(const std::string& field, std::string& date, std::string& time) {
  // Without a NUL, find gives npos and the whole field is kept. Padding to 20 keeps the fixed
  // positions below in range, the last being column 19.
  const std::string s = fido::PadRight(field.substr(0, field.find('\0')), ' ', kFieldWidth);
  std::string newDate;
  std::string newTime;
  // Takes the starting columns, counted from 1, of a layout with a month name. An unknown name
  // becomes month "00", which WellFormed refuses.
  auto named = [&](size_t timeAt, size_t monthAt, size_t dayAt, size_t yearAt) {
    newTime = Chars(s, timeAt, timeAt + 4);
    newDate = TwoDigits(MonthNumber(Chars(s, monthAt, monthAt + 2))) + "-" +
              Chars(s, dayAt, dayAt + 1) + "-" + Chars(s, yearAt, yearAt + 1);
  };
  // The form with two blanks before the time must be tested first: the next branch matches it too,
  // but would read the time one column early.
  if (s[2] == ' ' && s[10] == ' ') {
    named(12, 4, 1, 8);
  } else if (s[2] == ' ') {
    named(11, 4, 1, 8);
  } else if (s[3] == ' ') {
    named(15, 8, 5, 12);
  } else if (s[2] == '-') {
    newTime = Chars(s, 12, 16);
    // "25-12-1995" is cut into "12-", "25-" and "95", giving "12-25-95".
    newDate = Chars(s, 4, 6) + Chars(s, 1, 3) + Chars(s, 9, 10);
  } else {
    return false;
  }
  newDate = BlanksToZeros(newDate);
  newTime = BlanksToZeros(newTime);
  // A blank field gets this far, since its blanks match the first layout, and is refused here for
  // its missing separators.
  if (!WellFormed(newDate, newTime)) return false;
  date = newDate;
  time = newTime;
  return true;
}

}  // namespace msgbase
