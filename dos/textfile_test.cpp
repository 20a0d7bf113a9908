/*
 * Runs the reader over in-memory cases and a real file, and the writer over real files and a
 * device that refuses writes. Files are prepared and checked through TestDir, independently of the
 * code under test.
 */
#include "dos/textfile.h"

#include <gtest/gtest.h>

#include <vector>

#include "dos/errors.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

std::vector<std::string> ReadAll(TextReader& reader, size_t maxLength) {
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line, maxLength)) lines.push_back(line);
  return lines;
}

TEST(TextReader, LineEndsCtrlZAndOverlongLines) {
  using Lines = std::vector<std::string>;
  // In "mixed", the CR LF ends "a", the lone LF gives an empty line, the first CR ends "b", the
  // second gives another empty line, and "c" ends with the data. The NUL case passes its length of
  // 4, since a plain literal would stop at the NUL.
  struct Case {
    const char* name;
    std::string bytes;
    size_t maxLength;
    Lines lines;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", 255, {"one", "two"}},
      {"LF", "one\ntwo\n", 255, {"one", "two"}},
      {"lone CR", "one\rtwo\r", 255, {"one", "two"}},
      {"mixed", "a\r\n\nb\r\rc", 255, {"a", "", "b", "", "c"}},
      {"CR CR LF is two ends", "a\r\r\nb", 255, {"a", "", "b"}},
      {"no end on the last line", "a\nlast", 255, {"a", "last"}},
      {"empty", "", 255, {}},
      {"only an end", "\r\n", 255, {""}},
      {"Ctrl-Z ends the file", "a\r\nb\x1a\r\nafter\r\n", 255, {"a", "b"}},
      {"Ctrl-Z at a line start", "a\r\n\x1a" "b\r\n", 255, {"a"}},
      {"overlong keeps its start", "abcdefgh\r\nij\r\n", 5, {"abcde", "ij"}},
      {"overlong up to a lone CR", "abcdefgh\rij", 3, {"abc", "ij"}},
      {"exactly the maximum", "abc\ndef", 3, {"abc", "def"}},
      {"NUL and high bytes kept", std::string("a\0\xB0\n", 4), 255, {std::string("a\0\xB0", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader;
    reader.OpenBytes(c.bytes);
    EXPECT_EQ(ReadAll(reader, c.maxLength), c.lines);
    EXPECT_EQ(reader.Error().Code(), kOk);
    // The old text shows that ReadLine clears the line even when it answers false.
    std::string line = "stale";
    EXPECT_FALSE(reader.ReadLine(line));  // stays at the end
    EXPECT_EQ(line, "");
  }
}

TEST(TextReader, ReadsFromAFileAcrossItsReadBlocks) {
  TestDir dir;
  // A CR LF split over the 64 KiB block boundary, and a line longer than a block.
  std::string first(65535, 'x');
  std::string longLine(70000, 'y');
  // The 65535 x's leave one byte of the first 65536, which the CR takes, so the LF opens the
  // second block.
  dir.Write("tickets/FILE.TIC", first + "\r\n" + longLine + "\nEnd\r\n\x1a");
  TextReader reader;
  // The path differs in case from the one written, so opening must match names without regard to
  // case.
  ASSERT_EQ(reader.Open(dir / "TICKETS/file.tic").Code(), kOk);
  std::vector<std::string> lines = ReadAll(reader, 100000);
  // The Ctrl-Z after the last line end adds no fourth line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], longLine);
  EXPECT_EQ(lines[2], "End");
  EXPECT_EQ(reader.Close().Code(), kOk);

  EXPECT_EQ(reader.Open(dir / "missing.tic").Code(), kFileNotFound);
  EXPECT_EQ(reader.Error().Message(),
            "open " + (dir / "missing.tic") + ": error 2 (file not found)");
  std::string line;
  // After a failed open, the reader must not hand out lines of the earlier file.
  EXPECT_FALSE(reader.ReadLine(line));
}

TEST(TextWriter, WritesCrLfAndAppends) {
  TestDir dir;
  TextWriter writer;
  ASSERT_EQ(writer.Create(dir / "Pelk.Log").Code(), kOk);
  EXPECT_TRUE(writer.IsOpen());
  ASSERT_EQ(writer.WriteLine("first").Code(), kOk);
  // Write adds no line end, so this and the next call make one line.
  ASSERT_EQ(writer.Write("par").Code(), kOk);
  ASSERT_EQ(writer.WriteLine("tial").Code(), kOk);
  ASSERT_EQ(writer.Close().Code(), kOk);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(dir.Read("Pelk.Log"), "first\r\npartial\r\n");

  // The other case must find the existing Pelk.Log rather than start a second file.
  ASSERT_EQ(writer.Append(dir / "PELK.LOG").Code(), kOk);
  ASSERT_EQ(writer.WriteLine("more").Code(), kOk);
  ASSERT_EQ(writer.Commit().Code(), kOk);
  // Read before Close, so the line can only be there because Commit flushed it.
  EXPECT_EQ(dir.Read("Pelk.Log"), "first\r\npartial\r\nmore\r\n");
  ASSERT_EQ(writer.Close().Code(), kOk);

  ASSERT_EQ(writer.Append(dir / "new.log").Code(), kOk);
  ASSERT_EQ(writer.WriteLine("created").Code(), kOk);
  ASSERT_EQ(writer.Close().Code(), kOk);
  EXPECT_EQ(dir.Read("new.log"), "created\r\n");
  EXPECT_EQ(writer.WriteLine("closed").Code(), kFileNotOpen);
}

TEST(TextWriter, ReportsTheFirstFailureAndWritesNothingAfterIt) {
  TextWriter writer;
  // On Linux this device opens normally and fails each write as if the disk were full. The ten
  // bytes of the first line stay in memory, so the failure appears only at Flush.
  ASSERT_EQ(writer.Append("/dev/full").Code(), kOk);
  ASSERT_EQ(writer.WriteLine("buffered").Code(), kOk);
  EXPECT_EQ(writer.Flush().Code(), kDiskWriteError);
  EXPECT_EQ(writer.WriteLine("later").Code(), kDiskWriteError);
  // The failure a later call answers is the first one, naming the file it happened on.
  EXPECT_EQ(writer.Close().Message(), "write /dev/full: error 101 (disk write error)");
}

}  // namespace
}  // namespace dos
