#include "fidoutil/file_helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/os_calls.h"
#include "dos/test_dir.h"
#include "fidoutil/crc32.h"
#include "fidoutil/date_time.h"

namespace fido {
namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The size is the seed, so a given size yields the same bytes on every run.
std::string RandomBytes(size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(FileExistsTest, OpenableFilesOnly) {
  dos::TestDir dir;
  dir.Write("present.txt", "x");
  dir.MakeDir("folder");
  EXPECT_TRUE(FileExists(dir / "present.txt"));
  EXPECT_TRUE(FileExists(dir / "PRESENT.TXT"));  // names match without regard to case
  EXPECT_FALSE(FileExists(dir / "absent.txt"));
  EXPECT_FALSE(FileExists(""));
}

TEST(MakeDirPathTest, CreatesMissingParentsAndIgnoresFailures) {
  dos::TestDir dir;
  // None of the three levels exists, so MakeDirPath has to climb to the first parent it can create
  // and then make the rest on its way back. The trailing separator is dropped first.
  MakeDirPath(dir / "a/b/c/");
  EXPECT_TRUE(dir.Has("a/b/c"));
  MakeDirPath(dir / "a\\b\\d");  // DOS separators
  EXPECT_TRUE(dir.Has("a/b/d"));
  MakeDirPath(dir / "a/b/c");  // exists already: nothing happens, nothing is reported
  dir.Write("file", "x");
  MakeDirPath(dir / "file/sub");  // a file in the way: ignored
  EXPECT_FALSE(dir.Has("file/sub"));
}

class CopyFileTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("FIDO_CLOCK"); }
  dos::TestDir dir;
};

TEST_F(CopyFileTest, CopiesIntoATwoLevelMissingDirectoryWithTheCurrentTime) {
  setenv("FIDO_CLOCK", "2005-03-15 07:05:09", 1);
  const std::string bytes = RandomBytes(3 * 1024 * 1024 + 17);  // several blocks and a tail
  dir.Write("in/SOURCE.ZIP", bytes);
  dir.MakeDir("area");
  CopyFile(dir / "in/source.zip", dir / "area/x/y/SOURCE.ZIP");
  EXPECT_EQ(dir.Read("area/x/y/SOURCE.ZIP"), bytes);
  dos::File copy;
  ASSERT_EQ(copy.Open(dir / "area/x/y/SOURCE.ZIP", dos::Access::kRead).Code(), 0);
  uint32_t packed = 0;
  ASSERT_EQ(copy.GetPackedTime(packed).Code(), 0);
  EXPECT_EQ(packed, PackTime(DateTimeRec{2005, 3, 15, 7, 5, 8}));
}

TEST_F(CopyFileTest, OverwritesAndCopiesEmptyFiles) {
  dir.Write("new", "short");
  dir.Write("old", "a much longer old content");
  // The old content is longer on purpose: if it were not truncated, its tail would remain behind
  // "short".
  CopyFile(dir / "new", dir / "old");
  EXPECT_EQ(dir.Read("old"), "short");
  dir.Write("empty", "");
  // The first read returns no bytes, so nothing is written and the old content must vanish through
  // the creation alone.
  CopyFile(dir / "empty", dir / "old");
  EXPECT_EQ(dir.Read("old"), "");
}

TEST_F(CopyFileTest, OntoItselfKeepsTheContent) {
  dir.Write("same.zip", "content");
  // The names differ in case but mean one file. CopyFile gets back a destination that is not open
  // and returns before it writes anything.
  CopyFile(dir / "same.zip", dir / "SAME.ZIP");
  EXPECT_EQ(dir.Read("same.zip"), "content");
}

TEST_F(CopyFileTest, FailuresThrowWithCodeOperationAndPath) {
  dir.Write("source", "x");
  try {
    CopyFile(dir / "missing", dir / "dest");
    FAIL() << "no error";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.Code(), dos::kFileNotFound);
    EXPECT_EQ(e.Operation(), "open");
    EXPECT_EQ(e.Path(), dir / "missing");
  }
  // The source is opened before the destination is created, so a missing source leaves nothing
  // behind.
  EXPECT_FALSE(dir.Has("dest"));
  dir.Write("blocker", "a file where a folder should be");
  try {
    CopyFile(dir / "source", dir / "blocker/dest");
    FAIL() << "no error";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.Operation(), "create");
    EXPECT_EQ(e.Path(), dir / "blocker/dest");
  }
}

// Run with unnamed files and, as where the file system refuses them, with temporaries' names.
class NewCopyTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) return;
    withoutUnnamedFiles_.Calls().openUnnamed = [](const char*, int, mode_t) {
      errno = EOPNOTSUPP;
      return -1;
    };
  }
  bool Unnamed() const { return GetParam(); }

 private:
  dos::ScopedOsCalls withoutUnnamedFiles_;
};

INSTANTIATE_TEST_SUITE_P(Both, NewCopyTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Unnamed" : "Temporary"; });

// A copy of an open file: a new file whatever its name held, so that another name of the old
// file (a link's pending copy) keeps what it had, and nothing changes until it is kept.
TEST_P(NewCopyTest, ReplacesByANewFileOnlyWhenKept) {
  dos::TestDir dir;
  const std::string bytes = RandomBytes(2 * 1024 * 1024 + 5);  // several blocks and a tail
  dir.Write("in/FOO.ZIP", bytes);
  dir.Write("area/FOO.ZIP", "old");
  ASSERT_EQ(dos::Link(dir / "area/FOO.ZIP", dir / "out/FOO.ZIP").Code(), dos::kPathNotFound);
  dir.MakeDir("out");
  ASSERT_EQ(dos::Link(dir / "area/FOO.ZIP", dir / "out/FOO.ZIP").Code(), 0);
  EXPECT_EQ(dos::Link(dir / "area/FOO.ZIP", dir / "out/foo.zip").Code(), dos::kAccessDenied);
  dos::File source;
  ASSERT_EQ(source.Open(dir / "in/FOO.ZIP", dos::Access::kRead).Code(), 0);
  const int64_t size = static_cast<int64_t>(bytes.size());
  dos::CommitBatch commits;
  {
    uint32_t crc = 0;
    NewCopy discarded(source, size, dir / "area/foo.zip", &commits, &crc);
    EXPECT_EQ(crc, Crc32(bytes.data(), bytes.size()));
    EXPECT_EQ(dir.Read("area/FOO.ZIP"), "old");
    if (Unnamed()) {
      EXPECT_EQ(Names(dir / "area"), std::vector<std::string>{"FOO.ZIP"});
    }
  }  // neither kept nor discarded: it goes
  EXPECT_EQ(dir.Read("area/FOO.ZIP"), "old");
  EXPECT_EQ(Names(dir / "area"), std::vector<std::string>{"FOO.ZIP"});

  NewCopy copy(source, size, dir / "area/foo.zip", &commits);
  copy.Keep();
  EXPECT_EQ(dir.Read("area/FOO.ZIP"), bytes);
  EXPECT_EQ(dir.Read("out/FOO.ZIP"), "old");
  EXPECT_EQ(Names(dir / "area"), std::vector<std::string>{"FOO.ZIP"});
  EXPECT_EQ(commits.Flush().Code(), 0);

  // A free name is written as it is; a discarded copy leaves nothing; the source's position
  // stays where it was.
  NewCopy fresh(source, size, dir / "area/new/BAR.ZIP", nullptr);
  NewCopy discarded(source, size, dir / "area/new/BAZ.ZIP", nullptr);
  if (Unnamed()) {
    EXPECT_TRUE(Names(dir / "area/new").empty());
  }
  fresh.Keep();
  EXPECT_EQ(dir.Read("area/new/BAR.ZIP"), bytes);
  discarded.Discard();
  EXPECT_EQ(Names(dir / "area/new"), std::vector<std::string>{"BAR.ZIP"});
  int64_t position = -1;
  ASSERT_EQ(source.Tell(position).Code(), 0);
  EXPECT_EQ(position, 0);
}

TEST_F(CopyFileTest, ReadFailureRemovesThePartialCopy) {
  // Opens for reading, but reading its first bytes fails: address 0 is never mapped.
  try {
    // The destination already exists when the first read fails, so the error path has to close and
    // delete it before rethrowing.
    CopyFile("/proc/self/mem", dir / "dest");
    FAIL() << "no error";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.Operation(), "read");
    EXPECT_EQ(e.Path(), "/proc/self/mem");
  }
  EXPECT_FALSE(dir.Has("dest"));
}

TEST(FileCrc32Test, WholeFile) {
  dos::TestDir dir;
  dir.Write("empty", "");
  dir.Write("abc", "abc");
  EXPECT_EQ(FileCrc32(dir / "empty"), 0u);
  EXPECT_EQ(FileCrc32(dir / "ABC"), 0x352441C2u);
  // A few blocks, and enough blocks to be read on a second thread, each with a tail.
  for (size_t size : {size_t{2} << 20, size_t{13} << 20}) {
    // 2 MiB stays below the 8 MiB threshold and is read in one pass. 13 MiB is split at 6.5 MiB, a
    // whole number of 256 KiB blocks, and the 5 extra bytes fall into the second half; the joined
    // value must equal the CRC computed in one go.
    const std::string bytes = RandomBytes(size + 5);
    dir.Write("big", bytes);
    EXPECT_EQ(FileCrc32(dir / "big"), Crc32(bytes.data(), bytes.size())) << size;
  }
  // A missing file must throw, because a returned 0 would look like the CRC of an empty file.
  EXPECT_THROW(FileCrc32(dir / "missing"), dos::IoError);
}

}  // namespace
}  // namespace fido
