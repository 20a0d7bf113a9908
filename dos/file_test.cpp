/*
 * Drives File through its public methods on real files, mostly in a fresh TestDir, and checks both
 * the DOS code answered and what is left on disk. Where sharing matters, several File objects on
 * one path stand for several programs, which works because the locks belong to the open file. The
 * full-disk cases use the Linux device /dev/full. ASSERT guards the steps that later lines rely
 * on, and EXPECT the results under test.
 */
#include "dos/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

TEST(File, OpensAnExistingFileWhateverTheCaseAsked) {
  TestDir dir;
  dir.Write("ra/config.ra", "settings");
  File file;
  // Backslashes and capitals both have to be resolved to reach ra/config.ra. The buffer is longer
  // than the 8 bytes stored, so the read also ends at the end of the file.
  ASSERT_EQ(file.Open(dir.Path() + "\\RA\\CONFIG.RA", Access::kRead).Code(), kOk);
  char buffer[16] = {};
  size_t got = 0;
  ASSERT_EQ(file.Read(buffer, sizeof buffer, got).Code(), kOk);
  EXPECT_EQ(std::string(buffer, got), "settings");
  EXPECT_EQ(file.PathText(), dir.Path() + "\\RA\\CONFIG.RA");
}

TEST(File, OpenFailuresCarryDosCodes) {
  TestDir dir;
  dir.MakeDir("sub");
  File file;
  EXPECT_EQ(file.Open(dir / "missing.dat", Access::kRead).Code(), kFileNotFound);
  // The host's open answers ENOENT for a missing file and for a missing folder alike, while DOS
  // tells them apart.
  EXPECT_EQ(file.Open(dir / "nodir/missing.dat", Access::kRead).Code(), kPathNotFound);
  // The host opens a directory for reading without complaint, so this refusal comes from the look
  // Adopt takes, which must also close the descriptor again.
  EXPECT_EQ(file.Open(dir / "sub", Access::kRead).Code(), kAccessDenied);
  EXPECT_FALSE(file.IsOpen());
}

// Callers throw or record a failure as it comes, so it must name what failed on which DOS path.
TEST(File, AFailureNamesItsOperationAndTheDosPath) {
  TestDir dir;
  dir.Write("DATA.DAT", "abc");
  const std::string data = dir.Path() + "\\data.dat";
  File reader;
  ASSERT_TRUE(reader.Open(data, Access::kRead).Ok());
  // Larger than the 3 bytes of the file, so ReadExact has to run into the end.
  char buffer[8];
  File other;
  std::string unique;
  // The calls run while the array is being filled, from top to bottom; the loop only looks at the
  // statuses they left.
  struct Case {
    const char* name;
    Status status;
    const char* operation;
    std::string path;
  } cases[] = {
      {"open", other.Open(dir / "MISSING.DAT", Access::kRead), "open", dir / "MISSING.DAT"},
      {"create", other.Create(dir / "NODIR/NEW.DAT"), "create", dir / "NODIR/NEW.DAT"},
      {"create unique", other.CreateUnique(dir / "NODIR", unique), "create a file in",
       dir / "NODIR"},
      {"read past the end", reader.ReadExact(buffer, sizeof buffer), "read", data},
      {"write to a reader", reader.Write("x", 1), "write", data},
      {"lock a negative range", reader.Lock(-1, 1), "lock", data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.status.Ok());
    EXPECT_EQ(c.status.Operation(), c.operation);
    EXPECT_EQ(c.status.Path(), c.path);
  }
  EXPECT_TRUE(reader.Close().Operation().empty()) << "success carries no texts";
}

TEST(File, CreateTruncatesTheFileOfAnyCase) {
  TestDir dir;
  dir.Write("files.bbs", "old contents");
  File file;
  ASSERT_EQ(file.Create(dir / "FILES.BBS").Code(), kOk);
  ASSERT_EQ(file.Write("new", 3).Code(), kOk);
  ASSERT_EQ(file.Close().Code(), kOk);
  EXPECT_EQ(dir.Read("files.bbs"), "new");
  // The file keeps the spelling it had, and no second one appears beside it.
  EXPECT_FALSE(dir.Has("FILES.BBS"));

  // O_EXCL must meet files.bbs although the spelling asked for differs; a name that is free in
  // every case keeps the spelling given.
  EXPECT_EQ(file.CreateNew(dir / "Files.Bbs").Code(), kFileExists);
  ASSERT_EQ(file.CreateNew(dir / "Other.Txt").Code(), kOk);
  EXPECT_TRUE(dir.Has("Other.Txt"));
}

// A file kept open across uses learns from this that another program replaced or removed it.
TEST(File, IsStillNamedUntilItsNameIsGivenToAnotherFileOrRemoved) {
  TestDir dir;
  dir.Write("fdb1.hdr", "old");
  File file;
  ASSERT_EQ(file.Open(dir / "FDB1.HDR", Access::kReadWrite).Code(), kOk);
  EXPECT_TRUE(file.IsStillNamed());
  dir.Write("fdb1.hdr", "rewritten in place");
  // Rewriting in place keeps the inode, so new contents alone do not count as a replacement.
  EXPECT_TRUE(file.IsStillNamed());
  dir.Write("new.hdr", "replacement");
  ASSERT_EQ(Replace(dir / "new.hdr", dir / "fdb1.hdr").Code(), kOk);
  // The name now leads to the inode of new.hdr, while the descriptor still holds the old file.
  EXPECT_FALSE(file.IsStillNamed());
  // Opening again closes the old file and takes the replacement, so the deletion below is tested
  // on a file that was still named.
  ASSERT_EQ(file.Open(dir / "FDB1.HDR", Access::kReadWrite).Code(), kOk);
  ASSERT_EQ(Delete(dir / "FDB1.HDR").Code(), kOk);
  EXPECT_FALSE(file.IsStillNamed());
  ASSERT_EQ(file.Close().Code(), kOk);
  EXPECT_FALSE(file.IsStillNamed());
}

TEST(File, CreateUniqueMakesDistinctFilesInTheDirectory) {
  TestDir dir;
  std::set<std::string> paths;
  // Each File closes at the end of its round but its file stays on disk, so every new name has to
  // differ from those before it.
  for (int i = 0; i < 20; ++i) {
    File file;
    std::string path;
    ASSERT_EQ(file.CreateUnique(dir.Path(), path).Code(), kOk);
    // rfind from position 0 tests for a prefix. The directory was passed without a separator, so
    // this also shows that one was added.
    ASSERT_EQ(path.rfind(dir.Path() + "/", 0), 0u) << path;
    EXPECT_EQ(file.Write("x", 1).Code(), kOk);
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 20u);
  File file;
  std::string path;
  EXPECT_EQ(file.CreateUnique(dir / "missing", path).Code(), kPathNotFound);
}

TEST(File, ReadsWritesSeeksAndTruncates) {
  TestDir dir;
  File file;
  ASSERT_EQ(file.Create(dir / "data.bin").Code(), kOk);
  ASSERT_EQ(file.Write("0123456789", 10).Code(), kOk);
  int64_t position = -1;
  ASSERT_EQ(file.Tell(position).Code(), kOk);
  EXPECT_EQ(position, 10);

  // Absolute transfers leave the position alone.
  ASSERT_EQ(file.WriteAt(2, "ab", 2).Code(), kOk);
  char at[4] = {};
  size_t got = 0;
  // The file now holds 01ab456789, so four bytes from offset 1 are 1ab4.
  ASSERT_EQ(file.ReadAt(1, at, 4, got).Code(), kOk);
  EXPECT_EQ(std::string(at, got), "1ab4");
  ASSERT_EQ(file.Tell(position).Code(), kOk);
  EXPECT_EQ(position, 10);

  ASSERT_EQ(file.Seek(8).Code(), kOk);
  char tail[8] = {};
  // Only two bytes remain after 8, and reading fewer than asked is still a success; ReadExact
  // makes the same shortage an error.
  ASSERT_EQ(file.Read(tail, sizeof tail, got).Code(), kOk);
  EXPECT_EQ(std::string(tail, got), "89");
  ASSERT_EQ(file.Seek(8).Code(), kOk);
  EXPECT_EQ(file.ReadExact(tail, 3).Code(), kReadPastEnd);

  ASSERT_EQ(file.Truncate(4).Code(), kOk);
  int64_t size = 0;
  ASSERT_EQ(file.Size(size).Code(), kOk);
  EXPECT_EQ(size, 4);
  // The cut left 01ab, and growing to 6 adds two zero bytes.
  ASSERT_EQ(file.Truncate(6).Code(), kOk);
  ASSERT_EQ(file.SeekToEnd(&position).Code(), kOk);
  EXPECT_EQ(position, 6);
  ASSERT_EQ(file.Close().Code(), kOk);
  // The length is given because a plain literal would end at the first zero byte.
  EXPECT_EQ(dir.Read("data.bin"), std::string("01ab\0\0", 6));
}

TEST(File, WriteToAFullDiskIsADiskWriteError) {
  File file;
  // The device accepts the open and fails each write with ENOSPC, so both ways of writing must
  // turn that into the DOS code.
  ASSERT_EQ(file.Open("/dev/full", Access::kWrite).Code(), kOk);
  EXPECT_EQ(file.Write("x", 1).Code(), kDiskWriteError);
  EXPECT_EQ(file.WriteAt(0, "x", 1).Code(), kDiskWriteError);
}

TEST(File, CopiesTheRestOfAnotherFile) {
  TestDir dir;
  std::string bytes;
  // The values run through all 256 bytes before they repeat, so a copy shifted by a few bytes
  // would not compare equal.
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7);
  dir.Write("source.bin", bytes);
  File source, copy;
  ASSERT_EQ(source.Open(dir / "source.bin", Access::kRead).Code(), kOk);
  // Starting 5 bytes into the source and 4 into the target shows that both positions are
  // respected: 299995 bytes are copied and the target ends up 299999 long.
  ASSERT_EQ(source.Seek(5).Code(), kOk);
  ASSERT_EQ(copy.Create(dir / "copy.bin").Code(), kOk);
  ASSERT_EQ(copy.Write("head", 4).Code(), kOk);
  int64_t copied = 0;
  ASSERT_EQ(copy.CopyFrom(source, copied).Code(), kOk);
  EXPECT_EQ(copied, 300000 - 5);
  ASSERT_EQ(copy.Close().Code(), kOk);
  EXPECT_EQ(dir.Read("copy.bin"), "head" + bytes.substr(5));

  // Where the kernel cannot copy, the bytes go through memory, and a full disk still says so.
  ASSERT_EQ(source.Seek(0).Code(), kOk);
  File appended;
  // copy_file_range refuses a descriptor opened with O_APPEND, answering EBADF, which sends
  // CopyFrom through its memory block.
  ASSERT_EQ(appended.OpenAppend(dir / "appended.bin").Code(), kOk);
  ASSERT_EQ(appended.CopyFrom(source, copied).Code(), kOk);
  EXPECT_EQ(copied, 300000);
  EXPECT_EQ(dir.Read("appended.bin"), bytes);
  ASSERT_EQ(source.Seek(0).Code(), kOk);
  File full;
  ASSERT_EQ(full.Open("/dev/full", Access::kWrite).Code(), kOk);
  EXPECT_EQ(full.CopyFrom(source, copied).Code(), kDiskWriteError);
}

TEST(File, OperationsOnAClosedFileSayFileNotOpen) {
  File file;
  // These stay unset on purpose: the test of fd_ comes before any use of them.
  char c;
  size_t got;
  int64_t value;
  EXPECT_EQ(file.Read(&c, 1, got).Code(), kFileNotOpen);
  EXPECT_EQ(file.Write(&c, 1).Code(), kFileNotOpen);
  EXPECT_EQ(file.Seek(0).Code(), kFileNotOpen);
  EXPECT_EQ(file.Size(value).Code(), kFileNotOpen);
  EXPECT_EQ(file.Lock(0, 1).Code(), kFileNotOpen);
  EXPECT_EQ(file.Commit().Code(), kFileNotOpen);
  EXPECT_EQ(file.Close().Code(), kOk);
}

TEST(File, LocksBelongToTheOpenFile) {
  TestDir dir;
  dir.Write("msgbase.dat", std::string(100, 'x'));
  File first, second, third;
  ASSERT_EQ(first.Open(dir / "msgbase.dat", Access::kReadWrite).Code(), kOk);
  ASSERT_EQ(second.Open(dir / "msgbase.dat", Access::kReadWrite).Code(), kOk);
  ASSERT_EQ(third.Open(dir / "msgbase.dat", Access::kRead).Code(), kOk);

  // Covers bytes 10 to 29, so a lock starting at 29 meets it and one starting at 30 does not.
  ASSERT_EQ(first.Lock(10, 20).Code(), kOk);
  EXPECT_EQ(second.Lock(10, 20).Code(), kLockViolation);
  EXPECT_EQ(second.Lock(29, 1).Code(), kLockViolation);  // overlaps the last byte
  EXPECT_EQ(second.Lock(30, 5).Code(), kOk);             // next to it
  // Bytes 0 to 10 share only byte 10 with the lock of `first`.
  EXPECT_EQ(third.Lock(0, 11).Code(), kLockViolation);   // a reader's shared lock meets it too

  // Closing another open file of the same file, in the same process, keeps the lock.
  ASSERT_EQ(third.Close().Code(), kOk);
  EXPECT_EQ(second.Lock(10, 20).Code(), kLockViolation);

  ASSERT_EQ(first.Unlock(10, 20).Code(), kOk);
  EXPECT_EQ(second.Lock(10, 20).Code(), kOk);
  ASSERT_EQ(second.Close().Code(), kOk);
  // Bytes 10 to 34 span both 10 to 29 and 30 to 34, so this succeeds only if neither range is
  // still held.
  EXPECT_EQ(first.Lock(10, 25).Code(), kOk);  // closing released both of second's ranges
}

TEST(File, DenyWriteExcludesAnotherDenyWrite) {
  TestDir dir;
  dir.Write("msgbase.dat", "x");
  std::string path = dir / "msgbase.dat";
  File writer;
  ASSERT_EQ(writer.Open(path, Access::kReadWrite, Share::kDenyWrite).Code(), kOk);
  File other;
  EXPECT_EQ(other.Open(path, Access::kReadWrite, Share::kDenyWrite).Code(), kSharingViolation);
  EXPECT_FALSE(other.IsOpen());
  // A reader asks for a shared lock, which still cannot stand beside the writer's exclusive one.
  EXPECT_EQ(other.Open(path, Access::kRead, Share::kDenyWrite).Code(), kSharingViolation);
  EXPECT_EQ(other.Open(path, Access::kRead).Code(), kOk);  // a reader denying nothing goes on
  ASSERT_EQ(other.Close().Code(), kOk);

  // Byte-range locks of the data do not meet the deny-write range.
  EXPECT_EQ(writer.Lock(0, int64_t{1} << 40).Code(), kOk);

  ASSERT_EQ(writer.Close().Code(), kOk);
  // The same open was refused above; closing the writer released its byte.
  EXPECT_EQ(other.Open(path, Access::kReadWrite, Share::kDenyWrite).Code(), kOk);
}

TEST(File, ReadersThatDenyWritingShareTheFile) {
  TestDir dir;
  dir.Write("data.dat", "x");
  File a, b, c;
  ASSERT_EQ(a.Open(dir / "data.dat", Access::kRead, Share::kDenyWrite).Code(), kOk);
  EXPECT_EQ(b.Open(dir / "data.dat", Access::kRead, Share::kDenyWrite).Code(), kOk);
  // Writing needs the byte alone, and two readers hold it shared.
  EXPECT_EQ(c.Open(dir / "data.dat", Access::kWrite, Share::kDenyWrite).Code(), kSharingViolation);
}

TEST(File, MovingKeepsTheOpenFileAndItsLocks) {
  TestDir dir;
  dir.Write("data.dat", "x");
  File original;
  ASSERT_EQ(original.Open(dir / "data.dat", Access::kReadWrite).Code(), kOk);
  ASSERT_EQ(original.Lock(0, 1).Code(), kOk);
  File moved = std::move(original);
  // Reading the moved-from object is deliberate: it must count as closed, or both objects would
  // close the same descriptor.
  EXPECT_FALSE(original.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  File other;
  ASSERT_EQ(other.Open(dir / "data.dat", Access::kReadWrite).Code(), kOk);
  // The lock was taken before the move and still holds, because it goes with the descriptor and
  // not with the File object.
  EXPECT_EQ(other.Lock(0, 1).Code(), kLockViolation);
}

TEST(File, KeepsThePackedTime) {
  TestDir dir;
  File file;
  ASSERT_EQ(file.Create(dir / "dated.txt").Code(), kOk);
  // 2024-03-15 13:45:30, local time.
  uint32_t packed = (44u << 9 | 3u << 5 | 15u) << 16 | (13u << 11 | 45u << 5 | 15u);
  // In the packed value the year 44 counts from 1980 and the seconds are stored halved, 15 for 30,
  // so an even second is needed to come back unchanged.
  ASSERT_EQ(file.SetPackedTime(packed).Code(), kOk);
  uint32_t read = 0;
  ASSERT_EQ(file.GetPackedTime(read).Code(), kOk);
  EXPECT_EQ(read, packed);
  ASSERT_EQ(file.Commit().Code(), kOk);
}

}  // namespace
}  // namespace dos
