#include "dos/commit_batch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/os_calls.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

// Open handles of this process: a batch holds one per added file until it flushes.
size_t OpenHandles() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

// Creates and writes the file, then commits it: by the batch when one is given, else at once.
void WriteAndCommit(const std::string& path, CommitBatch* batch = nullptr) {
  File file;
  ASSERT_EQ(file.Create(path).Code(), kOk);
  ASSERT_EQ(file.Write("x", 1).Code(), kOk);
  if (batch != nullptr) {
    ASSERT_TRUE(batch->Add(file).Ok());
  } else {
    ASSERT_EQ(file.Commit().Code(), kOk);
  }
}

// The handles open once the layer has made a file in the folder: its own lasting ones (the
// directory index) are open from then on.
size_t HandlesAfterAFirstFile(const TestDir& dir) {
  WriteAndCommit(dir / "first");
  return OpenHandles();
}

TEST(CommitBatch, HoldsWhatIsAddedUntilItFlushesAndACommitBesideItSyncsAtOnce) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  CommitBatch batch;
  WriteAndCommit(dir / "alone");
  EXPECT_EQ(OpenHandles(), before);  // File::Commit knows no batch: committed at once

  WriteAndCommit(dir / "a", &batch);
  WriteAndCommit(dir / "b", &batch);
  // A file added and then renamed is still made durable: the batch holds it, not its name.
  ASSERT_EQ(Rename(dir / "b", dir / "c").Code(), kOk);
  ASSERT_TRUE(batch.AddFolder(dir.Path()).Ok());
  ASSERT_TRUE(batch.AddFolder(dir.Path()).Ok());  // one handle per folder, however often added
  EXPECT_EQ(OpenHandles(), before + 3);
  EXPECT_TRUE(batch.Flush().Ok());
  EXPECT_EQ(OpenHandles(), before);
  EXPECT_TRUE(batch.Flush().Ok());
}

// A file handed over costs no handle of the batch's own: it keeps the file's, closed by the
// flush; the same file handed over twice keeps the first.
TEST(CommitBatch, AFileHandedOverKeepsItsOwnHandle) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  CommitBatch batch;
  {
    ScopedOsCalls noCopies;
    noCopies.Calls().dupAbove = [](int, int) {
      ADD_FAILURE() << "a handle was copied";
      errno = EMFILE;
      return -1;
    };
    File file;
    ASSERT_EQ(file.Create(dir / "a").Code(), kOk);
    ASSERT_EQ(file.Write("x", 1).Code(), kOk);
    File again;
    ASSERT_EQ(again.Open(dir / "a", Access::kRead).Code(), kOk);
    ASSERT_TRUE(batch.Add(std::move(file)).Ok());
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(batch.Add(std::move(again)).Ok());
    ASSERT_TRUE(batch.AddFolder(dir.Path()).Ok());
    EXPECT_EQ(OpenHandles(), before + 2);
  }
  EXPECT_TRUE(batch.Flush().Ok());
  EXPECT_EQ(OpenHandles(), before);
  File closed;
  EXPECT_EQ(batch.Add(std::move(closed)).Code(), kFileNotOpen);
}

TEST(CommitBatch, ATakenGroupFlushesApartWhileTheNextFilesWaitForTheNextFlush) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  CommitBatch batch;
  WriteAndCommit(dir / "a", &batch);
  WriteAndCommit(dir / "b", &batch);
  CommitGroup group = batch.Take();
  WriteAndCommit(dir / "c", &batch);
  EXPECT_EQ(OpenHandles(), before + 3);
  std::thread flusher([&group] { EXPECT_TRUE(group.Flush().Ok()); });
  flusher.join();
  EXPECT_EQ(OpenHandles(), before + 1);  // c waits for the next flush
  EXPECT_TRUE(batch.Flush().Ok());
  EXPECT_EQ(OpenHandles(), before);
}

TEST(CommitBatch, AddingFromThreadsWhileGroupsAreTakenLosesNothing) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  CommitBatch batch;
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 200; ++i) {
        WriteAndCommit(dir / ("w" + std::to_string(w) + "_" + std::to_string(i)), &batch);
        if (i % 50 == 0) {
          EXPECT_TRUE(batch.AddFolder(dir.Path()).Ok());
        }
      }
    });
  }
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(batch.Take().Flush().Ok());
  for (std::thread& writer : writers) writer.join();
  EXPECT_TRUE(batch.Flush().Ok());
  EXPECT_EQ(OpenHandles(), before);
}

// Files no sync can make durable: one elsewhere than on a local file system (fsync refuses
// it), one on a local one whose write-back check refuses it.
class CommitBatchFailingFlush : public ::testing::TestWithParam<const char*> {};

TEST_P(CommitBatchFailingFlush, NamesThePathThatFailedOnceAndStillSyncsTheOthers) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  CommitBatch batch;
  WriteAndCommit(dir / "a", &batch);
  File unsyncable;
  ASSERT_EQ(unsyncable.Open(GetParam(), Access::kRead).Code(), kOk);
  ASSERT_TRUE(batch.Add(unsyncable).Ok());
  WriteAndCommit(dir / "b", &batch);
  const Status flushed = batch.Flush();
  EXPECT_FALSE(flushed.Ok());
  EXPECT_EQ(flushed.Operation(), "commit");
  EXPECT_EQ(flushed.Path(), GetParam());
  EXPECT_EQ(OpenHandles(), before + 1);  // the batch closed its handles; `unsyncable` is open
  EXPECT_TRUE(batch.Flush().Ok());        // told once
}

INSTANTIATE_TEST_SUITE_P(Unsyncable, CommitBatchFailingFlush, ::testing::Values("/proc/self/status", "/dev/null"));

// A long batch flushes by itself now and then, so that it never runs out of handles; a failure
// there is its owner's, told by the next Flush, not the caller's whose Add found the batch full.
TEST(CommitBatch, AFullBatchFlushesEarlyAndKeepsItsFailureForTheOwner) {
  TestDir dir;
  const size_t before = HandlesAfterAFirstFile(dir);
  {
    CommitBatch batch;
    File unsyncable;
    ASSERT_EQ(unsyncable.Open("/proc/self/status", Access::kRead).Code(), kOk);
    ASSERT_TRUE(batch.Add(unsyncable).Ok());
    for (int i = 0; i < 3000; ++i) WriteAndCommit(dir / ("f" + std::to_string(i)), &batch);
    EXPECT_LT(OpenHandles(), before + 1000);
    const Status flushed = batch.Flush();
    EXPECT_EQ(flushed.Path(), "/proc/self/status");
    EXPECT_NE(flushed.Code(), kOk);
    WriteAndCommit(dir / "left", &batch);
  }
  EXPECT_EQ(OpenHandles(), before);  // the end of the batch closed what was left
}

}  // namespace
}  // namespace dos
