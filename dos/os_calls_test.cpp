// The table of OS calls replaced in-process: by hand, and by the fault injection, whose counted
// calls can be reads, locks, closes and syncs as well as changes.
#include "dos/os_calls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "dos/commit_batch.h"
#include "dos/errors.h"
#include "dos/fault.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

TEST(OsCallsTest, AReplacedEntryServesItsScopeOnly) {
  TestDir dir;
  dir.Write("A.TXT", "hello");
  File file;
  ASSERT_EQ(file.Open(dir / "A.TXT", Access::kRead).Code(), kOk);
  char buffer[8];
  size_t got = 0;
  {
    ScopedOsCalls scope;
    scope.Calls().read = [](int, void*, size_t) -> ssize_t {
      errno = EIO;
      return -1;
    };
    EXPECT_EQ(file.Read(buffer, sizeof buffer, got).Code(), kDiskWriteError);
  }
  EXPECT_EQ(file.Read(buffer, sizeof buffer, got).Code(), kOk);
  EXPECT_EQ(std::string(buffer, got), "hello");
}

// Each kind of call fails where it is counted, and only there.
TEST(OsCallsTest, ReadsLocksClosesAndSyncsFailLikeChanges) {
  struct Case {
    const char* name;
    unsigned counted;
    Status (*operation)(File& file);
    int expected;
  } cases[] = {
      {"read", kReadOps, [](File& f) { char b[4]; size_t g; return f.Read(b, 4, g); }, kDiskWriteError},
      {"lock", kLockOps, [](File& f) { return f.Lock(0, 1); }, kDiskWriteError},
      {"close", kCloseOps, [](File& f) { return f.Close(); }, kDiskWriteError},
      {"commit", kChangeOps, [](File& f) { return f.Commit(); }, kDiskWriteError},
      {"seek", kLookOps, [](File& f) { return f.Seek(2); }, kDiskWriteError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    dir.Write("A.TXT", "hello");
    File file;
    ASSERT_EQ(file.Open(dir / "A.TXT", Access::kReadWrite).Code(), kOk);
    {
      FaultInjection fault({.failAt = 1, .failErrno = EIO, .counted = c.counted});
      EXPECT_EQ(c.operation(file).Code(), c.expected);
      EXPECT_EQ(fault.Counted(), 1);
    }
    EXPECT_EQ(c.operation(file).Code(), kOk) << "the fault ended with its scope";
  }
}

TEST(OsCallsTest, ACloseThatFailsStillCloses) {
  TestDir dir;
  dir.Write("A.TXT", "hello");
  File file;
  ASSERT_EQ(file.Open(dir / "A.TXT", Access::kRead).Code(), kOk);
  FaultInjection fault({.failAt = 1, .failErrno = EIO, .counted = kCloseOps});
  EXPECT_NE(file.Close().Code(), kOk);
  EXPECT_FALSE(file.IsOpen());
}

// The calls of the counting thread are numbered the same in every run, whatever other threads
// do at the same time: theirs are not counted.
TEST(OsCallsTest, OnlyTheCountingThreadsCallsAreNumbered) {
  TestDir dir;
  FaultInjection fault({.failAt = 3, .failErrno = ENOSPC});
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) {
      File file;
      EXPECT_EQ(file.Create(dir / ("OTHER" + std::to_string(i))).Code(), kOk);
      EXPECT_EQ(file.Write("x", 1).Code(), kOk);
    }
  });
  File file;
  EXPECT_EQ(file.Create(dir / "MINE.TXT").Code(), kOk);   // 1
  EXPECT_EQ(file.Write("a", 1).Code(), kOk);              // 2
  EXPECT_EQ(file.Write("b", 1).Code(), kDiskWriteError);  // 3
  other.join();
  EXPECT_EQ(fault.Counted(), 3);
}

// The batch's syncs go through the table too: a flush that fails says so.
TEST(OsCallsTest, TheBatchsSyncsCanFail) {
  TestDir dir;
  File file;
  ASSERT_EQ(file.Create(dir / "A.TXT").Code(), kOk);
  ASSERT_EQ(file.Write("hello", 5).Code(), kOk);
  CommitBatch batch;
  ASSERT_TRUE(batch.Add(file).Ok());
  FaultInjection fault({.failAt = 1, .failErrno = EIO});
  const Status flushed = batch.Flush();
  EXPECT_EQ(flushed.Code(), kDiskWriteError);
  EXPECT_EQ(flushed.Path(), dir / "A.TXT");
}

TEST(OsCallsTest, PlansAreReadAsWritten) {
  FaultPlan plan;
  bool count = false;
  ASSERT_TRUE(ParseFaultPlan("ops=read+lock,crash=4:lose,count", plan, count));
  EXPECT_EQ(plan.counted, kReadOps | kLockOps);
  EXPECT_EQ(plan.crashAt, 4);
  EXPECT_TRUE(plan.loseUnsynced);
  EXPECT_TRUE(count);
  ASSERT_TRUE(ParseFaultPlan("fail=7:EIO,ops=all", plan, count));
  EXPECT_EQ(plan.failAt, 7);
  EXPECT_EQ(plan.failErrno, EIO);
  EXPECT_EQ(plan.counted, kAllOps);
  EXPECT_FALSE(count);
  for (const char* bad : {"ops=", "ops=writes", "crash=3:keep", "crash=:lose", "fail=1:EIO,"}) {
    EXPECT_FALSE(ParseFaultPlan(bad, plan, count)) << bad;
  }
}

}  // namespace
}  // namespace dos
