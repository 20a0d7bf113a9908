// Files written whole before they take a name: without a name at all where the file system
// allows it, under a temporary name of this process where it does not (forced here through the
// table of OS calls), and what a crash at any point of a publication leaves.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/commit_batch.h"
#include "dos/errors.h"
#include "dos/fault.h"
#include "dos/file.h"
#include "dos/os_calls.h"
#include "dos/temporary_files.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

std::vector<std::string> Names(const TestDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsTemporary(const std::string& name) {
  long pid = 0;
  return ParseTemporaryName(name, pid);
}

// Where the file system cannot make a file without a name: each errno O_TMPFILE answers then.
class WithoutUnnamedFiles {
 public:
  explicit WithoutUnnamedFiles(int err) {
    error = err;
    scope_.Calls().openUnnamed = [](const char*, int, mode_t) {
      errno = error;
      return -1;
    };
  }

 private:
  static inline int error = 0;
  ScopedOsCalls scope_;
};

// 0: the file system's own way; else the errno that forces the temporary name.
class FilePublish : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() != 0) fallback_ = std::make_unique<WithoutUnnamedFiles>(GetParam());
  }
  bool Unnamed() const { return GetParam() == 0; }

  std::unique_ptr<WithoutUnnamedFiles> fallback_;
};

INSTANTIATE_TEST_SUITE_P(Ways, FilePublish, ::testing::Values(0, EOPNOTSUPP, EISDIR, EINVAL));

TEST_P(FilePublish, AFileTakesItsNameOnlyWhole) {
  TestDir dir;
  File file;
  ASSERT_EQ(file.CreateUnpublished(dir.Path() + "/").Code(), kOk);
  EXPECT_TRUE(file.IsUnpublished());
  ASSERT_EQ(file.Write("whole", 5).Code(), kOk);
  const std::vector<std::string> meanwhile = Names(dir);
  if (Unnamed()) {
    EXPECT_TRUE(meanwhile.empty());
  } else {
    ASSERT_EQ(meanwhile.size(), 1u);
    EXPECT_TRUE(IsTemporary(meanwhile[0])) << meanwhile[0];
  }
  ASSERT_EQ(file.Publish(dir / "A.TXT").Code(), kOk);
  EXPECT_FALSE(file.IsUnpublished());
  EXPECT_EQ(file.PathText(), dir / "A.TXT");
  ASSERT_EQ(file.WriteAt(5, "!", 1).Code(), kOk) << "it stays open under its name";
  ASSERT_EQ(file.Close().Code(), kOk);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(dir.Read("A.TXT"), "whole!");
}

// A name taken in any case is never replaced; the file waits for another name, and one never
// published leaves nothing behind.
TEST_P(FilePublish, ATakenNameIsRefusedAndAFileNeverPublishedLeavesNothing) {
  TestDir dir;
  dir.Write("taken.txt", "theirs");
  File file;
  ASSERT_EQ(file.CreateUnpublished(dir.Path() + "/").Code(), kOk);
  ASSERT_EQ(file.Write("ours", 4).Code(), kOk);
  const Status refused = file.Publish(dir / "TAKEN.TXT");
  EXPECT_EQ(refused.Code(), kAccessDenied);
  EXPECT_EQ(refused.Operation(), "create");
  EXPECT_EQ(refused.Path(), dir / "TAKEN.TXT");
  EXPECT_TRUE(file.IsUnpublished());
  ASSERT_EQ(file.Publish(dir / "NEXT.TXT").Code(), kOk);
  EXPECT_EQ(dir.Read("taken.txt"), "theirs");
  EXPECT_EQ(dir.Read("NEXT.TXT"), "ours");

  File dropped;
  ASSERT_EQ(dropped.CreateUnpublished(dir.Path() + "/").Code(), kOk);
  ASSERT_EQ(dropped.Write("cut", 3).Code(), kOk);
  ASSERT_EQ(dropped.Close().Code(), kOk);
  {
    File destroyed;
    ASSERT_EQ(destroyed.CreateUnpublished(dir.Path() + "/").Code(), kOk);
  }
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"NEXT.TXT", "taken.txt"}));
}

TEST_P(FilePublish, AMissingFolderIsPathNotFound) {
  TestDir dir;
  File file;
  const Status created = file.CreateUnpublished(dir / "NONE/");
  EXPECT_EQ(created.Code(), kPathNotFound);
  EXPECT_EQ(created.Operation(), "create a file in");
  EXPECT_EQ(created.Path(), dir / "NONE/");
}

// The publication of one file, as the programs make it: written, named, handed to a batch with
// its folder, flushed.
void PublishThroughABatch(const TestDir& dir) {
  CommitBatch batch;
  File file;
  if (!file.CreateUnpublished(dir.Path() + "/").Ok()) return;
  if (!file.Write("whole", 5).Ok() || !file.Publish(dir / "A.TXT").Ok()) return;
  if (!batch.Add(std::move(file)).Ok() || !batch.AddFolder(dir.Path()).Ok()) return;
  (void)batch.Flush();
}

// A crash right before any of the publication's calls, losing what was not made durable, leaves
// the file whole under its name or nothing at all: never a cut file, never a name to clean up
// (with the temporary name, only a temporary of an ended process, which the next run removes).
TEST_P(FilePublish, ACrashAtAnyPointLeavesTheFileWholeOrNothing) {
  long calls = 0;
  {
    TestDir rehearsal;
    FaultInjection count({});
    PublishThroughABatch(rehearsal);
    calls = count.Counted();
    ASSERT_EQ(rehearsal.Read("A.TXT"), "whole");
  }
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("crash before call " + std::to_string(n));
    TestDir dir;
    EXPECT_EXIT(
        {
          FaultInjection fault({.crashAt = n, .loseUnsynced = true});
          PublishThroughABatch(dir);
          std::exit(0);
        },
        ::testing::ExitedWithCode(99), "");
    for (const std::string& name : Names(dir)) {
      if (name == "A.TXT") {
        EXPECT_EQ(dir.Read(name), "whole");
      } else {
        EXPECT_FALSE(Unnamed()) << name;
        EXPECT_TRUE(IsTemporary(name)) << name;
      }
    }
  }
}

}  // namespace
}  // namespace dos
