/*
 * Checks BufferedFile against real files in a temporary directory, mostly with a 4000-byte window.
 * Each test places the position, reads or writes through the window, and compares the result with
 * the expected bytes. Tests that write close the file before reading it from disk, because Close
 * writes back a dirty window.
 */
#include "msgbase/buffered_file.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/test_dir.h"
#include "msgbase/open_mode.h"

namespace msgbase {
namespace {

constexpr uint16_t kBuffer = 4000;

// As 7 and 26 share no factor, the letters repeat only every 26 bytes, so data shifted by one
// 4000-byte window (22 modulo 26) does not match.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i * 7 % 26);
  return s;
}

// Cuts the result to the bytes delivered, so a read past the end shows as a shorter string, not as
// a failure.
std::string ReadBack(BufferedFile& file, int64_t position, size_t count) {
  std::string bytes(count, '\0');
  size_t done = 0;
  EXPECT_TRUE(file.Seek(position));
  EXPECT_TRUE(file.Read(bytes.data(), count, done));
  bytes.resize(done);
  return bytes;
}

TEST(BufferedFile, WritingAtTheEndReadsBackEveryByte) {
  for (size_t size : {1u, 3999u, 4000u, 4001u, 10007u}) {
    SCOPED_TRACE(size);
    dos::TestDir dir;
    const std::string data = Pattern(size);
    BufferedFile file(kBuffer);
    ASSERT_TRUE(file.Open(dir / "new.msg", OpenMode::kReadWriteDenyNone));
    // In pieces of odd sizes, so that writes cross the window's edge.
    for (size_t at = 0; at < size; at += 333) {
      // The piece at 3996 is split: 4 bytes fill the window, 329 start the next.
      ASSERT_TRUE(file.Write(data.data() + at, std::min<size_t>(333, size - at)));
    }
    EXPECT_EQ(ReadBack(file, 0, size + 10), data);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(dir.Read("new.msg"), data);
  }
}

TEST(BufferedFile, OverwritingTheMiddleKeepsTheBytesAround) {
  dos::TestDir dir;
  const std::string data = Pattern(20000);
  dir.Write("big.msg", data);
  BufferedFile file(kBuffer);
  ASSERT_TRUE(file.Open(dir / "big.msg", OpenMode::kReadWriteDenyNone));
  ASSERT_TRUE(file.Seek(10000));
  // The seek left the window empty, so Write first loads 10000 to 13999, then replaces ten bytes;
  // Close writes all 4000 back.
  ASSERT_TRUE(file.Write("0123456789", 10));
  ASSERT_TRUE(file.Close());
  std::string expected = data;
  expected.replace(10000, 10, "0123456789");
  EXPECT_EQ(dir.Read("big.msg"), expected);
}

TEST(BufferedFile, WritingPastTheEndAfterALongSeekKeepsTheFile) {
  // The window is moved into the file without being loaded; growing it past the end must not
  // cover the file's bytes with bytes never read.
  dos::TestDir dir;
  const std::string data = Pattern(1000);
  dir.Write("f.msg", data);
  BufferedFile file(kBuffer);
  ASSERT_TRUE(file.Open(dir / "f.msg", OpenMode::kReadWriteDenyNone));
  ASSERT_TRUE(file.Seek(100));
  ASSERT_TRUE(file.Seek(1500));
  ASSERT_TRUE(file.Write("X", 1));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(dir.Read("f.msg"), data + std::string(500, '\0') + "X");
}

TEST(BufferedFile, ReadStopsAtTheEndOfTheFile) {
  dos::TestDir dir;
  dir.Write("f.msg", "abcdef");
  BufferedFile file(kBuffer);
  // Open creates missing files, so the size of 6 shows that the existing file was found despite
  // its case.
  ASSERT_TRUE(file.Open(dir / "F.MSG", OpenMode::kReadDenyNone));
  EXPECT_EQ(file.FileSize(), 6);
  EXPECT_EQ(ReadBack(file, 4, 10), "ef");
  EXPECT_EQ(ReadBack(file, 6, 10), "");
  EXPECT_EQ(file.GetPos(), 6);
}

TEST(BufferedFile, OpenCreatesAMissingFile) {
  dos::TestDir dir;
  BufferedFile file(kBuffer);
  ASSERT_TRUE(file.Open(dir / "made.msg", OpenMode::kReadWriteDenyNone));
  EXPECT_EQ(file.FileSize(), 0);
  EXPECT_TRUE(dir.Has("made.msg"));
  // The file open before is closed first, so a failed Open leaves none open.
  EXPECT_FALSE(file.Open(dir / "nodir/x.msg", OpenMode::kReadWriteDenyNone));
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
}  // namespace msgbase
