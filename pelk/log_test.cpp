/*
 * Checks when log lines reach the file: at once normally, together at the flush while they are
 * held, and at the latest when the log is closed or destroyed. The tests compare the file's exact
 * content under a fixed clock and count the write calls made by a step.
 */
#include "pelk/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dos/os_calls.h"
#include "dos/test_dir.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

// The replacement write in WritesOf captures nothing, so its counter and the calls it forwards to
// live out here.
int writes = 0;
const dos::OsCalls* realCalls = nullptr;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FIDO_CLOCK", testdata::BbsFixture::kDefaultClock, 1);
    log_->Open(dir_ / "PELK.LOG");
  }
  void TearDown() override { unsetenv("FIDO_CLOCK"); }

  std::string File() const { return dir_.Read("PELK.LOG"); }
  // Runs `step` with the log file's writes counted.
  template <typename Step>
  int WritesOf(Step step) {
    dos::ScopedOsCalls calls;
    realCalls = &calls.Previous();
    writes = 0;
    calls.Calls().write = [](int fd, const void* buffer, size_t n) {
      ++writes;
      return realCalls->write(fd, buffer, n);
    };
    step();
    return writes;
  }

  dos::TestDir dir_;
  Screen screen_;
  // Held by pointer so that a test can run the destructor early and still read the file from dir_.
  std::unique_ptr<Log> log_ = std::make_unique<Log>(screen_);
};

TEST_F(LogTest, HeldLinesReachTheFileTogetherAtTheFlush) {
  EXPECT_EQ(WritesOf([&] { log_->WriteLog("Pelk fired up."); }), 1);
  EXPECT_EQ(File(), "03/05/26 09:05: Pelk fired up.\r\n");

  log_->HoldLines();
  EXPECT_EQ(WritesOf([&] {
              log_->WriteLog("   >> Processing FOO.ZIP in UTILS");
              log_->WriteLog("      Sending to 2:2/2");
            }),
            0);
  EXPECT_EQ(File(), "03/05/26 09:05: Pelk fired up.\r\n");
  // Both held lines go out in a single write.
  EXPECT_EQ(WritesOf([&] { log_->Flush(); }), 1);
  EXPECT_EQ(File(),
            "03/05/26 09:05: Pelk fired up.\r\n"
            "03/05/26 09:05:    >> Processing FOO.ZIP in UTILS\r\n"
            "03/05/26 09:05:       Sending to 2:2/2\r\n");

  // The hold ended with the flush: lines go at once again.
  EXPECT_EQ(WritesOf([&] { log_->WriteLog(""); }), 1);
  // An empty text gives a bare CR LF, without date or time.
  EXPECT_TRUE(File().ends_with("2:2/2\r\n\r\n")) << File();
}

// A ticket that throws leaves its lines held; the run ends through Close or, thrown through,
// the destructor, and both write them.
TEST_F(LogTest, LinesHeldWhenTheRunStopsStillReachTheFile) {
  log_->HoldLines();
  log_->WriteLog("   >> Processing FOO.ZIP in UTILS");
  log_->Close();
  EXPECT_EQ(File(), "03/05/26 09:05:    >> Processing FOO.ZIP in UTILS\r\n");

  // Opening again appends, so the line written before Close is still expected below.
  log_->Open(dir_ / "PELK.LOG");
  log_->HoldLines();
  log_->WriteLog("   >> Processing BAR.ZIP in UTILS");
  // Destroys the log while a line is held and without a Close before it.
  log_.reset();
  EXPECT_EQ(File(),
            "03/05/26 09:05:    >> Processing FOO.ZIP in UTILS\r\n"
            "03/05/26 09:05:    >> Processing BAR.ZIP in UTILS\r\n");
}

}  // namespace
}  // namespace pelk
