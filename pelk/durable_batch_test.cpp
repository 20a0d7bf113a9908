#include "pelk/durable_batch.h"

#include <gtest/gtest.h>

#include "dos/errors.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;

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

TEST(DurableBatchTest, ACheckpointDeletesBehindAndTheNextFlushReportsAFailure) {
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
  EXPECT_THROW(batch.Checkpoint(), dos::IoError);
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

}  // namespace
}  // namespace pelk
