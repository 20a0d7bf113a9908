/*
 * Checks that a RunLock keeps out a second holder in the same process and in another one, that
 * waiting ends in the lock or a refusal, and that a failed attempt holds nothing. The other holder
 * is a second object, a thread that releases, or a forked child that is killed.
 */
#include "dos/run_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "dos/errors.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

using std::chrono::milliseconds;

TEST(RunLock, ASecondHolderWaitsItsTimeAndIsRefused) {
  TestDir dir;
  const std::string path = dir / "PELK.LCK";
  RunLock first;
  ASSERT_TRUE(first.Acquire(path, milliseconds(0)).Ok());
  EXPECT_TRUE(first.Held());

  RunLock second;
  // Acquire sets its deadline after this moment on the same clock, so the full 300 ms must show
  // here however the threads are scheduled. No upper bound is checked, as a busy machine may take
  // longer.
  const auto start = std::chrono::steady_clock::now();
  const Status refused = second.Acquire(path, milliseconds(300), milliseconds(20));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(300));
  EXPECT_EQ(refused.Code(), kLockViolation);
  EXPECT_EQ(refused.Operation(), "lock");
  EXPECT_EQ(refused.Path(), path);
  EXPECT_FALSE(second.Held());

  first.Release();
  EXPECT_TRUE(second.Acquire(path, milliseconds(0)).Ok());
}

TEST(RunLock, AWaitingHolderGetsTheLockWhenTheFirstGivesItUp) {
  TestDir dir;
  const std::string path = dir / "PELK.LCK";
  RunLock first;
  ASSERT_TRUE(first.Acquire(path, milliseconds(0)).Ok());
  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(100));
    first.Release();
  });
  RunLock second;
  const Status status = second.Acquire(path, milliseconds(60000), milliseconds(10));
  // The join comes before the check, so the thread has finished with `first` before the test
  // leaves.
  releaser.join();
  EXPECT_TRUE(status.Ok()) << status.Message();
}

// The kernel drops the lock of a process that is killed, so a killed run never keeps the next out.
TEST(RunLock, TheLockOfAKilledProcessIsFree) {
  TestDir dir;
  const std::string path = dir / "PELK.LCK";
  // The child writes to the pipe once its attempt is over, so the parent goes on without guessing
  // a delay.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    RunLock lock;
    const char held = lock.Acquire(path, milliseconds(0)).Ok() ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    // The child keeps the lock until it is killed; _exit would skip the test's destructors and the
    // test runner's own ending.
    pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  RunLock mine;
  EXPECT_EQ(mine.Acquire(path, milliseconds(0)).Code(), kLockViolation);
  kill(child, SIGKILL);
  int status = 0;
  // Once the child is reaped its descriptors are closed, so a single try with no wait must
  // succeed.
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_TRUE(mine.Acquire(path, milliseconds(0)).Ok());
}

TEST(RunLock, ALockFileThatCannotBeMadeIsReported) {
  TestDir dir;
  RunLock lock;
  const Status status = lock.Acquire(dir / "missing/PELK.LCK", milliseconds(0));
  // A missing folder is not kFileNotFound, so Acquire returns the error of the open and never
  // tries to create the file.
  EXPECT_EQ(status.Code(), kPathNotFound);
  EXPECT_EQ(status.Operation(), "open");
  EXPECT_EQ(status.Path(), dir / "missing/PELK.LCK");
  EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace dos
