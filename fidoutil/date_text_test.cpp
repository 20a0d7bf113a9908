/*
 * Checks the date and time texts against literal expected strings, so a change in width, fill or
 * separator shows up as a failure. Most tests build a record with D and pass it straight to the
 * formatter; the packed ones go through PackTime first and so see its rounding. The tests of the
 * current date and time set FIDO_CLOCK instead, which is process-wide state that their fixture
 * clears.
 */
#include "fidoutil/date_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace fido {
namespace {

// Fields are not range-checked, so tests can pass month 13 or day 45 on purpose. The casts are
// needed because braces reject narrowing from int.
DateTimeRec D(int year, int month, int day, int hour = 0, int min = 0, int sec = 0) {
  return {static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day),
          static_cast<uint16_t>(hour), static_cast<uint16_t>(min),   static_cast<uint16_t>(sec)};
}

TEST(PackedTextTest, DateAndTimeTexts) {
  EXPECT_EQ(PackedToDateText(PackTime(D(2005, 3, 15))), "03-15-05");
  EXPECT_EQ(PackedToDateText(PackTime(D(1999, 12, 31))), "12-31-99");
  EXPECT_EQ(PackedToDateText(PackTime(D(2000, 1, 1))), "01-01-00");
  // The packed form stores seconds halved: 9 is kept as 4 and comes back as 8.
  EXPECT_EQ(PackedToTimeText(PackTime(D(2005, 3, 15, 7, 5, 9))), "07:05:08");
  EXPECT_EQ(PackedToTimeText(PackTime(D(2005, 3, 15, 23, 59, 59))), "23:59:58");
}

TEST(FormatDateMaskTest, Tokens) {
  struct Case {
    DateTimeRec t;
    const char* mask;
    const char* expected;
  };
  // Tokens are looked up in an upper-case copy of the mask. In "YY.YYYY" the presence of "YYYY"
  // selects the value "1994", which then overwrites four characters from position 0, the dot
  // included.
  const Case cases[] = {
      {D(1994, 1, 5), "dd-mm-yy", "05-01-94"},  // lower-case letters count
      {D(1994, 1, 5), "DD NNN YYYY", "05 Jan 1994"},
      {D(1994, 1, 5), "DD NNN YY  ", "05 Jan 94  "},
      {D(1994, 1, 5), "DD DD", "05 DD"},  // only the first occurrence
      {D(1994, 13, 5), "NNN", "???"},
      {D(1994, 1, 5, 9, 5), "HH:II", " 9:05"},  // hours filled with a blank
      {D(1994, 1, 5, 19, 5), "HH:II", "19:05"},
      {D(2005, 3, 15, 7, 5, 9), "MM-DD-YY", "03-15-05"},
      {D(2005, 3, 15, 7, 5, 9), "HH:II:SS", " 7:05:09"},
      {D(1994, 1, 5), "no tokens", "no tokens"},
      {D(1994, 1, 5), "", ""},
      {D(1994, 1, 5), "NN", "NN"},  // too short for the month name
      {D(1994, 1, 5), "xNN", "xNN"},
      {D(1994, 1, 5), "YYYYY", "1994Y"},
      {D(1994, 1, 5), "Y", "Y"},
      {D(1994, 1, 5), "DDMMYY", "050194"},    // values never match a later token
      {D(1994, 123, 45), "MM DD", "12 45"},   // a longer value keeps its first characters
      {D(1994, 1, 5), "YY.YYYY", "1994YYY"},  // the first "YY" takes the four digits
      {D(1994, 1, 5), "..yyyy", "..1994"},
      {D(1994, 5, 5), "xxNNN", "xxMay"},
      {D(1994, 5, 5), "xxxNN", "xxxNN"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateMask(c.t, c.mask), c.expected) << '"' << c.mask << '"';
}

TEST(MonthAbbrevTest, NamesAndOutOfRange) {
  EXPECT_EQ(MonthAbbrev(1), "Jan");
  EXPECT_EQ(MonthAbbrev(12), "Dec");
  EXPECT_EQ(MonthAbbrev(0), "???");
  EXPECT_EQ(MonthAbbrev(13), "???");
  EXPECT_EQ(MonthAbbrev(-1), "???");
}

TEST(MessageTextsToDateTimeTest, ReadsTheFixedPositions) {
  EXPECT_EQ(MessageTextsToDateTime("03-15-05", "07:05"), D(2005, 3, 15, 7, 5));
  // The seconds in the time text are not read, so the result has 0 there.
  EXPECT_EQ(MessageTextsToDateTime("12-31-80", "23:59:58"), D(1980, 12, 31, 23, 59));
  EXPECT_EQ(MessageTextsToDateTime("12-31-79", " 9:05"), D(2079, 12, 31, 9, 5));
  // Damaged texts read as zeros where the characters are missing or not numbers.
  EXPECT_EQ(MessageTextsToDateTime("12-3", ""), D(2000, 12, 3));
  // Month and day stay 0, but two-digit year 0 becomes 2000.
  EXPECT_EQ(MessageTextsToDateTime("xx-yy-zz", "ab:cd"), D(2000, 0, 0));
}

TEST(IsoDateTimeTest, FixedWidthsWithTheSeparatorT) {
  EXPECT_EQ(IsoDateTime(D(2024, 1, 15, 12, 34, 56)), "2024-01-15T12:34:56");
  EXPECT_EQ(IsoDateTime(D(1980, 12, 3)), "1980-12-03T00:00:00");
}

class ShortTextTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a fixed clock can't leak into later tests.
  void TearDown() override { unsetenv("FIDO_CLOCK"); }
};

TEST_F(ShortTextTest, CurrentDateAndTimeOfTheClock) {
  setenv("FIDO_CLOCK", "2001-03-05 09:05:07", 1);
  EXPECT_EQ(ShortDateText(), "03/05/01");
  EXPECT_EQ(ShortTimeText(), "09:05");
  // The final 1 lets setenv replace the value set above.
  setenv("FIDO_CLOCK", "1999-12-31 23:59:59", 1);
  EXPECT_EQ(ShortDateText(), "12/31/99");
  EXPECT_EQ(ShortTimeText(), "23:59");
}

}  // namespace
}  // namespace fido
