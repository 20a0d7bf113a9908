/*
 * Pins down both directions of the date field conversion and the month lookup. A table runs the
 * accepted layouts and a set of damaged fields through ParseDateField, checking the result and the
 * two output texts together.
 */
#include "msgbase/fido/date_field.h"

#include <gtest/gtest.h>

namespace msgbase {
namespace {

TEST(DateField, WritesDayMonthYearAndTime) {
  EXPECT_EQ(DateFieldDatePart("03-15-94"), "15 Mar 94  ");
  // Month 13 has no abbreviation, yet the day and year are still written.
  EXPECT_EQ(DateFieldDatePart("13-01-02"), "01 ??? 02  ");
  EXPECT_EQ(DateFieldDatePart("12/31/26"), "31 Dec 26  ");
  EXPECT_EQ(DateFieldTimePart("09:05"), "09:05:00");
}

TEST(DateField, ReadsTheFormsOtherProgramsWrite) {
  // The field is a std::string so that one row can hold a NUL: its length of 27 covers 19
  // characters of date and time, the NUL and 7 bytes that must be ignored. The refused rows fail
  // at different points: "Foo" gives month 00, "9x" is not a number, and "Yesterday at noon"
  // matches no layout.
  const struct {
    std::string field;
    bool ok;
    const char* date;
    const char* time;
  } cases[] = {
      {"01 Jan 90  12:00:00", true, "01-01-90", "12:00"},
      {"15 Mar 94  09:05:00", true, "03-15-94", "09:05"},
      {" 1 jan 90  12:00:00", true, "01-01-90", "12:00"},
      {"01 Jan 90 12:00:00", true, "01-01-90", "12:00"},
      {"Mon  1 Jan 90 12:00", true, "01-01-90", "12:00"},
      {"Tue 31 DEC 99  8:30", true, "12-31-99", "08:30"},
      {"25-12-1995 23:59", true, "12-25-95", "23:59"},
      {std::string("07 Feb 26  10:11:12\0garbage", 27), true, "02-07-26", "10:11"},
      {std::string(20, ' '), false, "", ""},
      {"", false, "", ""},
      {"01 Foo 90  12:00:00", false, "", ""},
      {"01 Jan 9x  12:00:00", false, "", ""},
      {"Yesterday at noon", false, "", ""},
      {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6\xf5\xf4\xf3\xf2\xf1\xf0\xef\xee\xed\xec", false,
       "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // The marker text shows whether a refused field left both outputs alone.
    std::string date = "kept";
    std::string time = "kept";
    ASSERT_EQ(ParseDateField(c.field, date, time), c.ok);
    EXPECT_EQ(date, c.ok ? c.date : "kept");
    EXPECT_EQ(time, c.ok ? c.time : "kept");
  }
}

TEST(DateField, MonthNumbersInAnyCase) {
  EXPECT_EQ(MonthNumber("jan"), 1);
  EXPECT_EQ(MonthNumber("DEC"), 12);
  EXPECT_EQ(MonthNumber("Sep"), 9);
  // Whole texts are compared, so a longer spelling does not match on its first three letters.
  EXPECT_EQ(MonthNumber("Sept"), 0);
  EXPECT_EQ(MonthNumber(""), 0);
}

}  // namespace
}  // namespace msgbase
