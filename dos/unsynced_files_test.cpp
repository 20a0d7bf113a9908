// crash=N:lose: at the crash every file gets back what it held at its last commit, and what was
// created and never committed is gone. Each case runs its steps in a forked child that crashes
// right after them.
#include "dos/unsynced_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "dos/commit_batch.h"
#include "dos/errors.h"
#include "dos/fault.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

// A failed ASSERT returns only from this helper, so the calling steps carry on after it; the
// failure is still recorded against the running case.
void Put(File& file, const std::string& bytes) {
  ASSERT_EQ(file.Write(bytes.data(), bytes.size()).Code(), kOk);
}

// The File is local, so it is gone before the crash comes: what is restored or removed must be
// found without the test still holding the file. With `commit` false neither the bytes nor the
// name are made durable here.
void CreateWith(const TestDir& dir, const char* name, const std::string& bytes, bool commit) {
  File file;
  ASSERT_EQ(file.Create(dir / name).Code(), kOk);
  Put(file, bytes);
  if (commit) {
    ASSERT_EQ(file.Commit().Code(), kOk);
  }
}

// `steps` runs twice, in two different directories, and must make the same number of counted calls
// each time. It may therefore depend only on `dir` and on what `prepare` put there.
struct Case {
  const char* name;
  void (*prepare)(const TestDir& dir);  // files there before, durable
  void (*steps)(const TestDir& dir);
  void (*check)(const TestDir& dir);
};

const Case kCases[] = {
    {"written and committed survives", [](const TestDir&) {},
     [](const TestDir& dir) { CreateWith(dir, "A.TXT", "one", true); },
     [](const TestDir& dir) { EXPECT_EQ(dir.Read("A.TXT"), "one"); }},
    {"written after the commit is lost",
     [](const TestDir& dir) { dir.Write("OLD.TXT", "old bytes"); },
     [](const TestDir& dir) {
       File old;
       ASSERT_EQ(old.Open(dir / "OLD.TXT", Access::kReadWrite).Code(), kOk);
       // The two changes leave "new b". Getting "old bytes" back needs the content from before the
       // first of them, so the truncation must not replace what was noted at the write.
       ASSERT_EQ(old.WriteAt(0, "new", 3).Code(), kOk);
       ASSERT_EQ(old.Truncate(5).Code(), kOk);
       File file;
       ASSERT_EQ(file.Create(dir / "B.TXT").Code(), kOk);
       Put(file, "one");
       ASSERT_EQ(file.Commit().Code(), kOk);
       // The file holds "onetwo" at the crash and goes back to the three bytes of its commit.
       Put(file, "two");
     },
     [](const TestDir& dir) {
       EXPECT_EQ(dir.Read("OLD.TXT"), "old bytes");
       EXPECT_EQ(dir.Read("B.TXT"), "one");
     }},
    {"created and never committed vanishes", [](const TestDir& dir) { dir.MakeDir("SUB"); },
     [](const TestDir& dir) {
       CreateWith(dir, "C.TXT", "lost", false);
       CreateWith(dir, "SUB/NAMED.TXT", "bytes lost", false);
       // Commits the folder but not the file's bytes, so the name stays and the file comes back
       // empty.
       ASSERT_EQ(CommitDir(dir / "SUB").Code(), kOk);
       // The record has to follow the rename; otherwise D.TXT would outlive the crash with its
       // uncommitted bytes.
       ASSERT_EQ(Rename(dir / "C.TXT", dir / "D.TXT").Code(), kOk);
     },
     [](const TestDir& dir) {
       EXPECT_FALSE(dir.Has("C.TXT"));
       EXPECT_FALSE(dir.Has("D.TXT"));
       EXPECT_TRUE(dir.Has("SUB/NAMED.TXT")) << "its folder's commit keeps the name";
       EXPECT_EQ(dir.Read("SUB/NAMED.TXT"), "");
     }},
    {"a flushed batch commits everything", [](const TestDir& dir) { dir.Write("OLD.TXT", "old"); },
     [](const TestDir& dir) {
       CommitBatch batch;
       CreateWith(dir, "E.TXT", "e", true);
       File old;
       ASSERT_EQ(old.Open(dir / "OLD.TXT", Access::kReadWrite).Code(), kOk);
       ASSERT_EQ(old.SeekToEnd().Code(), kOk);
       Put(old, " and more");
       ASSERT_TRUE(batch.Add(old).Ok());
       ASSERT_TRUE(batch.Flush().Ok());
       // Comes after the flush, so the crash cuts the file back to "old and more".
       Put(old, " but not this");
     },
     [](const TestDir& dir) {
       EXPECT_EQ(dir.Read("E.TXT"), "e");
       EXPECT_EQ(dir.Read("OLD.TXT"), "old and more");
     }},
    {"a file without a name is named durably only as a created one",
     [](const TestDir& dir) { dir.MakeDir("SUB"); },
     [](const TestDir& dir) {
       File lost;
       ASSERT_EQ(lost.CreateUnpublished(dir.Path() + "/").Code(), kOk);
       Put(lost, "never committed");
       ASSERT_EQ(lost.Publish(dir / "F.TXT").Code(), kOk);
       File kept;
       ASSERT_EQ(kept.CreateUnpublished(dir / "SUB/").Code(), kOk);
       Put(kept, "committed before its name");
       // The bytes are committed while the file has no name; the folder's commit after Publish
       // then makes the name durable. G.TXT needs both to survive whole.
       ASSERT_EQ(kept.Commit().Code(), kOk);
       ASSERT_EQ(kept.Publish(dir / "SUB/G.TXT").Code(), kOk);
       ASSERT_EQ(CommitDir(dir / "SUB").Code(), kOk);
       File unnamed;
       ASSERT_EQ(unnamed.CreateUnpublished(dir.Path() + "/").Code(), kOk);
       Put(unnamed, "no name at the crash");
       ASSERT_EQ(unnamed.Commit().Code(), kOk);
     },
     [](const TestDir& dir) {
       EXPECT_FALSE(dir.Has("F.TXT"));
       EXPECT_EQ(dir.Read("SUB/G.TXT"), "committed before its name");
       // Counts the direct entries only, so G.TXT inside SUB does not add to it, while a leftover
       // of the unnamed file would under whatever name.
       EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
           << "only SUB";
     }},
    {"a deletion is kept", [](const TestDir& dir) { dir.Write("GONE.TXT", "x"); },
     [](const TestDir& dir) { ASSERT_EQ(Delete(dir / "GONE.TXT").Code(), kOk); },
     [](const TestDir& dir) { EXPECT_FALSE(dir.Has("GONE.TXT")); }},
};

TEST(UnsyncedFilesTest, ACrashKeepsOnlyWhatWasCommitted) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The same steps counted once elsewhere tell where the crash right after them falls.
    long steps = 0;
    {
      TestDir rehearsal;
      c.prepare(rehearsal);
      // Starts after `prepare`, so that only the calls of the steps are counted.
      FaultInjection count({});
      c.steps(rehearsal);
      steps = count.Counted();
    }
    // A fresh directory, since the rehearsal has already changed its own.
    TestDir dir;
    c.prepare(dir);
    // If the steps make 7 counted calls, the crash is set for the 8th, which MakeDir supplies.
    // Should it not come, the child exits with 0 instead of 99 and the case fails.
    EXPECT_EXIT(
        {
          FaultInjection fault({.crashAt = steps + 1, .loseUnsynced = true});
          c.steps(dir);
          (void)MakeDir(dir / "AFTER");
          std::exit(0);
        },
        ::testing::ExitedWithCode(99), "");
    // The call that crashes must not have taken effect.
    EXPECT_FALSE(dir.Has("AFTER"));
    // Runs in the parent, so it sees only what the child left on disk.
    c.check(dir);
  }
}

}  // namespace
}  // namespace dos
