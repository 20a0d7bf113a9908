/*
 * Checks that FIDO_CLOCK fixes the time and that malformed values are ignored.
 */
#include "fidoutil/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "fidoutil/date_time.h"

namespace fido {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  // Runs even after a failed assertion, so a fixed time does not leak into later tests.
  void TearDown() override { unsetenv("FIDO_CLOCK"); }
};

TEST_F(ClockTest, FixedByTheEnvironment) {
  setenv("FIDO_CLOCK", "2026-12-20 09:05:07", 1);
  ClockReading now = Now();
  EXPECT_EQ(now.dateTime, (DateTimeRec{2026, 12, 20, 9, 5, 7}));
  EXPECT_EQ(now.weekday, 0);
  // Second 7 is expected to pack to the same value as second 6.
  EXPECT_EQ(CurrentPackedTime(), PackTime(DateTimeRec{2026, 12, 20, 9, 5, 6}));
  setenv("FIDO_CLOCK", "2001-03-05 00:00:00", 1);  // read again on every call
  EXPECT_EQ(Now().dateTime, (DateTimeRec{2001, 3, 5, 0, 0, 0}));
  EXPECT_EQ(Now().weekday, 1);
}

TEST_F(ClockTest, MalformedValueFallsBackToTheMachineClock) {
  // In order: no time, no seconds, wrong separators, a letter as last digit, and a trailing blank
  // that makes 20 characters.
  for (const char* bad : {"2026-12-20", "2026-12-20 09:05", "2026/12/20 09:05:07",
                          "2026-12-20 09:05:0x", "1990-01-01 00:00:00 "}) {
    setenv("FIDO_CLOCK", bad, 1);
    std::time_t before = std::time(nullptr);
    DateTimeRec now = Now().dateTime;
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(now.year, local.tm_year + 1900) << bad;
    EXPECT_EQ(now.month, local.tm_mon + 1) << bad;
  }
}

}  // namespace
}  // namespace fido
