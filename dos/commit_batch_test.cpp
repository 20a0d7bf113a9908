#include "dos/commit_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

// Open handles of this process: a batch holds one per noted file until it flushes.
size_t OpenHandles() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

void WriteAndCommit(const std::string& path) {
  File file;
  ASSERT_EQ(file.Create(path), kOk);
  ASSERT_EQ(file.Write("x", 1), kOk);
  ASSERT_EQ(file.Commit(), kOk);
}

// The handles open once the layer has made a file in the folder: its own lasting ones (the
// directory index) are open from then on.
size_t HandlesAfterAFirstFile(const TestDir& dir) {
  WriteAndCommit(dir / "first");
  return OpenHandles();
}

TEST(CommitBatch, HoldsTheCommitsUntilItFlushes) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  WriteAndCommit(dir / "alone");
  EXPECT_EQ(OpenHandles(), before);  // no batch: committed at once

  CommitBatch batch;
  WriteAndCommit(dir / "a");
  WriteAndCommit(dir / "b");
  // A file committed and then renamed is still made durable: the batch holds it, not its name.
  ASSERT_EQ(Rename(dir / "b", dir / "c"), kOk);
  ASSERT_EQ(CommitDir(dir.Path()), kOk);
  ASSERT_EQ(CommitDir(dir.Path()), kOk);  // one handle per directory, however often committed
  EXPECT_EQ(OpenHandles(), before + 3);
  EXPECT_EQ(batch.Flush(), kOk);
  EXPECT_EQ(OpenHandles(), before);
  EXPECT_EQ(batch.Flush(), kOk);
}

TEST(CommitBatch, ABackgroundFlushTakesWhatIsNotedAndTheNextCommitsWaitForTheNextFlush) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  CommitBatch batch;
  WriteAndCommit(dir / "a");
  WriteAndCommit(dir / "b");
  EXPECT_EQ(batch.FlushInBackground().code, kOk);
  WriteAndCommit(dir / "c");
  EXPECT_EQ(CommitBatch::WaitForBackground().code, kOk);
  EXPECT_EQ(CommitBatch::WaitForBackground().code, kOk);  // any number of times
  EXPECT_EQ(OpenHandles(), before + 1);                   // c waits for the next flush
  EXPECT_EQ(batch.Flush(), kOk);
  EXPECT_EQ(OpenHandles(), before);
}

TEST(CommitBatch, AReplaceWaitsForWhatWasCommittedBeforeIt) {
  TestDir dir;
  dir.Write("data", "old");
  const size_t before = HandlesAfterAFirstFile(dir);
  CommitBatch batch;
  WriteAndCommit(dir / "data.new");
  EXPECT_EQ(OpenHandles(), before + 1);
  ASSERT_EQ(Replace(dir / "data.new", dir / "data"), kOk);
  EXPECT_EQ(OpenHandles(), before);
  EXPECT_EQ(dir.Read("data"), "x");
}

TEST(CommitBatch, ABatchMadeInsideAnotherJoinsIt) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  CommitBatch outer;
  {
    CommitBatch inner;
    WriteAndCommit(dir / "a");
  }
  // The inner one ending neither flushed nor ended the outer one.
  WriteAndCommit(dir / "b");
  EXPECT_EQ(OpenHandles(), before + 2);
  EXPECT_EQ(outer.Flush(), kOk);
  EXPECT_EQ(OpenHandles(), before);
}

// A long batch flushes by itself now and then, so that it never runs out of handles.
TEST(CommitBatch, ManyFilesNeverExhaustTheHandles) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  {
    CommitBatch batch;
    for (int i = 0; i < 3000; ++i) WriteAndCommit(dir / ("f" + std::to_string(i)));
    EXPECT_LT(OpenHandles(), before + 1000);
  }
  EXPECT_EQ(OpenHandles(), before);  // the end of the batch flushed the rest
}

}  // namespace
}  // namespace dos
