/*
 * Runs the shared file helpers on files in a temporary directory, a new one for each test or table
 * row, so no case sees another's files. Results are compared with DOS error codes and with the
 * bytes left on disk. The lock tests open one file through two dos::File objects, which conflict
 * like two programs because a lock belongs to the open file.
 */
#include "msgbase/shared_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "dos/errors.h"
#include "dos/test_dir.h"

namespace msgbase {
namespace {

TEST(ReadFileAt, AMissingFileIs8888AndStaysMissing) {
  dos::TestDir dir;
  char buffer[4];
  EXPECT_EQ(ReadFileAt(dir / "missing.dat", buffer, sizeof buffer, 0), kMissingFile);
  EXPECT_FALSE(dir.Has("missing.dat"));
}

TEST(ReadFileAt, ReadsAtThePositionAndReportsAShortFile) {
  dos::TestDir dir;
  dir.Write("data.bin", "0123456789");
  char buffer[4] = {};
  // The file was written as data.bin, so this also shows that the name lookup ignores case.
  ASSERT_EQ(ReadFileAt(dir / "DATA.BIN", buffer, 4, 3), 0);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  EXPECT_EQ(ReadFileAt(dir / "data.bin", buffer, 4, 8), dos::kReadPastEnd);
}

TEST(WriteFileAt, CountZeroCreatesAMissingFileAndLeavesAnExistingOneAlone) {
  dos::TestDir dir;
  dir.Write("old.dat", "contents");
  // Position 3 lies inside the 8 bytes, so a file cut at the seek position would show up as "con".
  EXPECT_EQ(WriteFileAt(dir / "old.dat", nullptr, 0, 3), 0);
  EXPECT_EQ(dir.Read("old.dat"), "contents");
  EXPECT_EQ(WriteFileAt(dir / "new.dat", nullptr, 0), 0);
  ASSERT_TRUE(dir.Has("new.dat"));
  EXPECT_EQ(dir.Read("new.dat"), "");
}

TEST(WriteFileAt, OverwritesInPlaceWithoutTruncating) {
  dos::TestDir dir;
  dir.Write("data.bin", "0123456789");
  EXPECT_EQ(WriteFileAt(dir / "data.bin", "ab", 2, 4), 0);
  EXPECT_EQ(dir.Read("data.bin"), "0123ab6789");
  // A missing file is created, but a missing directory is not.
  EXPECT_EQ(WriteFileAt(dir / "nodir/data.bin", "ab", 2), dos::kPathNotFound);
}

TEST(ExtendFile, AppendsZerosUpToTheLength) {
  const struct {
    const char* name;
    std::string before;  // "-" for no file
    int64_t length;
    size_t after;
  } cases[] = {
      {"missing file", "-", 5, 5},
      {"shorter", "abc", 20001, 20001},  // more than two whole blocks
      {"exactly long enough", "abcdef", 6, 6},
      {"longer than asked", "abcdef", 2, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dos::TestDir dir;
    if (c.before != "-") dir.Write("f", c.before);
    ASSERT_EQ(ExtendFile(dir / "f", c.length), 0);
    const std::string after = dir.Read("f");
    ASSERT_EQ(after.size(), c.after);
    const std::string kept = c.before == "-" ? "" : c.before;
    EXPECT_EQ(after.substr(0, kept.size()), kept);
    // Everything after the old bytes must be zero. Where nothing was appended the search starts at
    // the end of the text and finds nothing, so the check holds there too.
    EXPECT_EQ(after.find_first_not_of('\0', kept.size()), std::string::npos);
  }
}

TEST(MakePath, CreatesEachMissingLevel) {
  dos::TestDir dir;
  EXPECT_TRUE(MakePath(dir.Path()));
  EXPECT_TRUE(MakePath(dir / "one/two/three"));
  EXPECT_TRUE(dir.Has("one/two/three"));
  dir.Write("plain", "x");
  // A plain file stands where a directory is needed, so no level can be made below it and the
  // final directory check fails.
  EXPECT_FALSE(MakePath(dir / "plain/sub"));
}

TEST(MakePath, ADriveLetterIsNoDirectoryToMake) {
  dos::TestDir dir;
  ASSERT_EQ(setenv("DOS_DRIVE_Q", dir.Path().c_str(), 1), 0);
  // The levels to make are Q:\MAIL and Q:\MAIL\NET; the separator after the colon is passed over.
  EXPECT_TRUE(MakePath("Q:\\MAIL\\NET"));
  EXPECT_TRUE(dir.Has("MAIL/NET"));
  // The environment belongs to the whole process, so a mapping left behind would point later tests
  // at this test's directory.
  unsetenv("DOS_DRIVE_Q");
}

TEST(UniqueTempName, NamesAFreeFileInTheDirectory) {
  dos::TestDir dir;
  std::string name;
  ASSERT_TRUE(UniqueTempName(dir.Path(), name).Ok());
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.rfind(dir.Path() + "/", 0), 0u) << name;
  EXPECT_FALSE(FileExistsByName(name));
  // The reason, for the caller's message.
  const dos::Status missing = UniqueTempName(dir / "missing", name);
  // `name` still held the result of the first call, so this proves that a failing call clears it.
  EXPECT_EQ(name, "");
  EXPECT_EQ(missing.Code(), dos::kPathNotFound);
  EXPECT_EQ(missing.Path(), dir / "missing/");
}

TEST(FileByName, ExistsAndSize) {
  dos::TestDir dir;
  dir.Write("a.txt", "12345");
  dir.MakeDir("sub");
  EXPECT_TRUE(FileExistsByName(dir / "A.TXT"));
  EXPECT_FALSE(FileExistsByName(dir / "sub"));
  EXPECT_EQ(FileSizeByName(dir / "a.txt"), 5);
  EXPECT_EQ(FileSizeByName(dir / "b.txt"), -1);
}

TEST(ResetRetry, AFailureNamesTheOpenAndTheFile) {
  dos::TestDir dir;
  dos::File file;
  const dos::Status missing = ResetRetry(file, dir / "missing", OpenMode::kReadDenyNone);
  EXPECT_EQ(missing.Code(), dos::kFileNotFound);
  EXPECT_EQ(missing.Message(), "open " + (dir / "missing") + ": error 2 (file not found)");
  dir.Write("there", "x");
  EXPECT_TRUE(ResetRetry(file, dir / "there", OpenMode::kReadWriteDenyNone).Ok());
}

TEST(LockRange, ARangeHeldByAnotherOpenFileIsALockViolation) {
  dos::TestDir dir;
  dir.Write("base.dat", "0123456789");
  dos::File first;
  dos::File second;
  ASSERT_TRUE(ResetRetry(first, dir / "base.dat", OpenMode::kReadWriteDenyNone).Ok());
  ASSERT_TRUE(ResetRetry(second, dir / "base.dat", OpenMode::kReadWriteDenyNone).Ok());
  ASSERT_EQ(LockRange(first, 0, 1), 0);
  EXPECT_EQ(LockRange(second, 0, 1), dos::kLockViolation);
  // The lock covers byte 0 alone; its neighbour stays free for the other open file.
  EXPECT_EQ(LockRange(second, 1, 1), 0);
  ASSERT_EQ(UnlockRange(first, 0, 1), 0);
  EXPECT_EQ(LockRange(second, 0, 1), 0);
}

TEST(LockRangeRetry, WaitsForTheHolderToLetGo) {
  dos::TestDir dir;
  dir.Write("base.dat", "0123456789");
  dos::File holder;
  dos::File waiter;
  ASSERT_TRUE(ResetRetry(holder, dir / "base.dat", OpenMode::kReadWriteDenyNone).Ok());
  ASSERT_TRUE(ResetRetry(waiter, dir / "base.dat", OpenMode::kReadWriteDenyNone).Ok());
  ASSERT_EQ(LockRange(holder, 0, 1), 0);
  // Lets go after about 300 ms, far below the limit of the retry loop, so the waiter should meet
  // the conflict a few times and then succeed.
  std::thread release([&] {
    std::this_thread::sleep_for(3 * kLockRetryDelay);
    UnlockRange(holder, 0, 1);
  });
  // This has to be an EXPECT: an ASSERT that failed would return before the join, and destroying a
  // thread that is still joinable ends the whole program.
  EXPECT_EQ(LockRangeRetry(waiter, 0, 1), 0);
  release.join();
}

}  // namespace
}  // namespace msgbase
