#include "pelk/durable_batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/os_calls.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;

// What the slow deletion waits for (a plain function pointer of the call table cannot hold it).
std::shared_future<void>& SlowUnlinkReleased() {
  static std::shared_future<void> released;
  return released;
}

TEST(DurableBatchTest, DeletesOnlyWhenFlushedAndForgetsWhatIsDone) {
  BbsFixture bbs;
  bbs.AddFile("FOO.ZIP", "x");
  bbs.AddFile("FOO.TIC", "t");
  bbs.AddFile("COPY.ZIP", "x");
  const std::string in = bbs.InboundDir();
  DurableBatch batch;
  batch.Written(in + "COPY.ZIP");
  batch.Written(in + "COPY.ZIP");
  batch.Written(in + "TAKEN.ZIP");  // written, then taken away by a mailer: nothing to keep
  batch.DeleteAfterFlush(in + "FOO.ZIP");
  batch.DeleteAfterFlush(in + "FOO.TIC");
  batch.DeleteAfterFlush(in + "GONE.TIC");  // already gone: no error
  EXPECT_EQ(batch.WrittenCount(), 2u);
  EXPECT_TRUE(batch.WillDelete(in + "foo.zip"));
  EXPECT_FALSE(batch.WillDelete(in + "COPY.ZIP"));
  EXPECT_TRUE(BbsFixture::Exists(in + "FOO.ZIP"));
  batch.Flush();
  EXPECT_EQ(BbsFixture::List(in), std::vector<std::string>{"COPY.ZIP"});
  EXPECT_EQ(batch.WrittenCount(), 0u);
  EXPECT_EQ(batch.PendingDeletions(), 0u);
  EXPECT_FALSE(batch.WillDelete(in + "FOO.ZIP"));
}

TEST(DurableBatchTest, AFailedFlushKeepsTheFilesNotYetDeleted) {
  BbsFixture bbs;
  bbs.AddFile("FOO.ZIP", "x");
  DurableBatch batch;
  batch.Written(bbs.HostPath("nowhere/COPY.ZIP"));
  batch.DeleteAfterFlush(bbs.InboundDir() + "FOO.ZIP");
  EXPECT_THROW(batch.Flush(), dos::IoError);
  EXPECT_TRUE(BbsFixture::Exists(bbs.InboundDir() + "FOO.ZIP"));
  EXPECT_EQ(batch.PendingDeletions(), 1u);
}

// The flush of a checkpoint fails on its thread: nothing of its group is deleted, and the next
// checkpoint or flush throws that failure with the path that could not be made durable.
TEST(DurableBatchTest, AFailedBackgroundFlushDeletesNothingAndNamesItsPath) {
  BbsFixture bbs;
  const std::string in = bbs.InboundDir();
  bbs.AddFile("FOO.ZIP", "x");
  bbs.AddFile("FOO.TIC", "t");
  DurableBatch batch;
  batch.Written("/proc/self/status");  // no fsync takes it
  batch.DeleteAfterFlush(in + "FOO.ZIP");
  batch.DeleteAfterFlush(in + "FOO.TIC");
  batch.Checkpoint();
  try {
    batch.Flush();
    ADD_FAILURE() << "the failed flush was not reported";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.GetStatus().Operation(), "commit");
    EXPECT_EQ(e.GetStatus().Path(), "/proc/self/status");
  }
  EXPECT_TRUE(BbsFixture::Exists(in + "FOO.ZIP"));
  EXPECT_TRUE(BbsFixture::Exists(in + "FOO.TIC"));
  EXPECT_EQ(batch.PendingDeletions(), 2u);
}

TEST(DurableBatchTest, ACheckpointDeletesBehindAndALaterFlushReportsAFailure) {
  BbsFixture bbs;
  const std::string in = bbs.InboundDir();
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "NOTDIR"}) bbs.AddFile(name, "x");
  DurableBatch batch;
  batch.DeleteAfterFlush(in + "A.ZIP");
  batch.DeleteAfterFlush(in + "NOTDIR/X.ZIP");  // a file as its folder: this one cannot go
  batch.DeleteAfterFlush(in + "B.ZIP");
  batch.Checkpoint();
  // Still being deleted, so still to be deleted as far as the tickets are concerned.
  EXPECT_TRUE(batch.WillDelete(in + "b.zip"));
  batch.DeleteAfterFlush(in + "C.ZIP");
  // The deletions run behind the flushes: a checkpoint or, at the latest, the end hears of it.
  EXPECT_THROW(batch.Flush(), dos::IoError);
  EXPECT_FALSE(BbsFixture::Exists(in + "A.ZIP"));
  EXPECT_FALSE(batch.WillDelete(in + "A.ZIP"));
  // The failed one and those after it wait for the next flush, in their order.
  EXPECT_TRUE(BbsFixture::Exists(in + "B.ZIP"));
  EXPECT_TRUE(BbsFixture::Exists(in + "C.ZIP"));
  EXPECT_EQ(batch.PendingDeletions(), 3u);
  EXPECT_THROW(batch.Flush(), dos::IoError);
  EXPECT_TRUE(BbsFixture::Exists(in + "B.ZIP"));
  EXPECT_TRUE(batch.WillDelete(in + "C.ZIP"));
}

// A deletion that takes long (unlink waiting for the disk to discard the blocks) holds up no
// later flush; only the end waits for it.
TEST(DurableBatchTest, ASlowDeletionHoldsUpNoFlush) {
  BbsFixture bbs;
  const std::string in = bbs.InboundDir();
  for (const char* name : {"SLOW.ZIP", "NEXT.ZIP", "COPY1.ZIP", "COPY2.ZIP"}) {
    bbs.AddFile(name, "x");
  }
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  dos::ScopedOsCalls slowUnlink;
  slowUnlink.Calls().unlink = [](const char* path) {
    // Bounded, so that a batch that waits for it fails the test instead of hanging it.
    if (std::string(path).find("SLOW.ZIP") != std::string::npos) {
      SlowUnlinkReleased().wait_for(std::chrono::seconds(10));
    }
    return ::unlink(path);
  };
  SlowUnlinkReleased() = released;
  DurableBatch batch;
  batch.DeleteAfterFlush(in + "SLOW.ZIP");
  batch.DeleteAfterFlush(in + "NEXT.ZIP");
  batch.Checkpoint();
  batch.Written(in + "COPY1.ZIP");
  batch.Checkpoint();  // waits for the first flush only
  batch.Written(in + "COPY2.ZIP");
  batch.Checkpoint();  // and for the second
  EXPECT_TRUE(BbsFixture::Exists(in + "NEXT.ZIP"));
  EXPECT_TRUE(batch.WillDelete(in + "NEXT.ZIP"));
  release.set_value();
  batch.Flush();
  EXPECT_EQ(BbsFixture::List(in), (std::vector<std::string>{"COPY1.ZIP", "COPY2.ZIP"}));
  EXPECT_EQ(batch.PendingDeletions(), 0u);
}

}  // namespace
}  // namespace pelk
