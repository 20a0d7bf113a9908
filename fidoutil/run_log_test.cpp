#include "fidoutil/run_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "dos/scoped_env.h"
#include "dos/test_dir.h"

namespace fido {
namespace {

TEST(CountText, TheNounAgreesWithTheCount) {
  EXPECT_EQ(CountText(0, "ticket"), "0 tickets");
  EXPECT_EQ(CountText(1, "ticket"), "1 ticket");
  EXPECT_EQ(CountText(12, "ticket"), "12 tickets");
  EXPECT_EQ(CountText(1, "reply", "replies"), "1 reply");
  EXPECT_EQ(CountText(2, "reply", "replies"), "2 replies");
}

// A warning goes to standard error and to the log; a stopped run's last lines are its stop line,
// as standard error has it, then the Done line and the blank line.
TEST(RunLog, WarningsAndTheStopReachTheFile) {
  dos::ScopedEnv clock("FIDO_CLOCK", "2026-03-05 09:05:00");
  dos::TestDir dir;
  const std::string path = dir / "TEST.LOG";
  RunLog log("prog");
  log.Open(path);
  log.Write("Prog fired up.");
  testing::internal::CaptureStderr();
  log.Warn("something is off");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "prog: something is off\n");
  log.Stopped("open X: error 2 (file not found)", "1 thing done");
  log.Close();
  const std::regex expected(
      "03/05/26 09:05: Prog fired up\\.\r\n"
      "03/05/26 09:05: !! something is off\r\n"
      "03/05/26 09:05: prog: open X: error 2 \\(file not found\\)\r\n"
      "03/05/26 09:05: Done: 1 thing done, [0-9]+\\.[0-9] s\r\n"
      "\r\n");
  EXPECT_TRUE(std::regex_match(dir.Read("TEST.LOG"), expected)) << dir.Read("TEST.LOG");
}

}  // namespace
}  // namespace fido
