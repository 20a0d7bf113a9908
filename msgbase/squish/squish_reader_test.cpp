// Reading: the seeks by UMSGID and ordinal, the text, last-read numbers, the area text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/fsops.h"
#include "msgbase/squish/squish_test_base.h"

namespace msgbase::squish {
namespace {

using SquishReaderTest = SquishBaseTest;

// SeekFirst stops at the first index record whose UMSGID is not below the number asked for. With
// 1, 3 and 4 left, asking for 2 lands on 3 at ordinal 2, and asking for 5 runs past the end to
// ordinal 4, where GetMsgNumber gives -1.
TEST_F(SquishReaderTest, SeeksGoByUmsgidAndOrdinal) {
  for (const char* from : {"A", "B", "C", "D"}) ASSERT_EQ(Store("All", "x\r", from), 0);
  base_.SeekFirst(2);
  base_.ReadHeader();
  ASSERT_EQ(base_.DeleteMessage(), 0);  // UMSGIDs 1, 3, 4 are left
  const struct {
    int32_t seek;
    int32_t number;  // -1: not found
    int32_t ordinal;
  } cases[] = {{-5, 1, 1}, {0, 1, 1}, {1, 1, 1}, {2, 3, 2}, {3, 3, 2}, {4, 4, 3}, {5, -1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seek);
    base_.SeekFirst(c.seek);
    EXPECT_EQ(base_.SeekFound(), c.number != -1);
    EXPECT_EQ(base_.GetMsgNumber(), c.number);
    EXPECT_EQ(base_.GetMsgOrdinal(), c.ordinal);
  }
  base_.SeekFirst(1);
  // SeekPrior from the first message stops at ordinal 0, before the base, where the index
  // accessors answer -1 or 0; SeekNext leads back from there to the first message.
  base_.SeekPrior();
  EXPECT_EQ(base_.GetMsgOrdinal(), 0);
  EXPECT_FALSE(base_.SeekFound());
  EXPECT_EQ(SquishProbe::GetIndexOfs(base_), -1);
  EXPECT_EQ(SquishProbe::GetIndexHash(base_), 0u);
  base_.SeekNext();
  EXPECT_EQ(base_.GetMsgNumber(), 1);
  // The first frame starts right behind the 256-byte base header.
  EXPECT_EQ(SquishProbe::GetIndexOfs(base_), 256);
  EXPECT_EQ(SquishProbe::GetMaxUmsgid(base_), 4u);
  EXPECT_EQ(base_.GetHighActiveNumber(), 4);
}

// The reader opens the base while it is empty and stays open. SeekFirst calls RefreshIndex before
// it searches, so records stored through the other object get into the reader's index.
TEST_F(SquishReaderTest, AReaderSeesAnotherWritersMessagesAtItsNextSeek) {
  SquishMsgBase reader;
  reader.SetAreaPath(AreaText());
  ASSERT_EQ(reader.OpenBase(), 0);
  ASSERT_EQ(Store("All", "one\r", "A"), 0);
  EXPECT_EQ(Senders(reader), std::vector<std::string>{"A"});
  ASSERT_EQ(Store("All", "two\r", "B"), 0);
  EXPECT_EQ(Senders(reader), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(reader.GetMsgCount(), 2);
  ASSERT_EQ(Store("All", "three\r", "C"), 0);
  // The test makes no seek after the third store, so GetHighActiveNumber itself has to take in the
  // new message.
  EXPECT_EQ(reader.GetHighActiveNumber(), 3);
}

// Offset 0 means no frame: the empty base has no first one, and the last message has no next one.
TEST_F(SquishReaderTest, TheChainIsVisibleFromTheHeaders) {
  EXPECT_EQ(SquishProbe::GetBeginFrame(base_), 0u);
  EXPECT_EQ(SquishProbe::GetHighWater(base_), 0u);
  ASSERT_EQ(Store("All", "one\r"), 0);
  ASSERT_EQ(Store("All", "two\r"), 0);
  EXPECT_EQ(SquishProbe::GetBeginFrame(base_), 256u);
  base_.SeekFirst(1);
  base_.ReadHeader();
  EXPECT_EQ(SquishProbe::GetNextFrameOfs(base_), FrameOffset(2));
  base_.SeekNext();
  base_.ReadHeader();
  EXPECT_EQ(SquishProbe::GetNextFrameOfs(base_), 0u);
}

TEST_F(SquishReaderTest, ControlInformationComesAheadOfTheTextAsControlLines) {
  // As other programs write it: the lines one after the other, no line ends, a NUL.
  const std::string control("\x01MSGID: 2:250/1 abcd\x01PID: X 1\x01" "CHRS: CP437 2\0", 44);
  ASSERT_EQ(Store("All", control + "Body\r"), 0);
  // This makes the first 44 stored bytes control information: lines of 20, 9 and 14 bytes and the
  // NUL. ReadHeader has to come after it to pick up the new length.
  Patch32(".sqd", 256 + kFrameControlLengthOffset, static_cast<uint32_t>(control.size()));
  base_.SeekFirst(1);
  base_.ReadHeader();
  EXPECT_EQ(ReadAllText(base_), "\x01MSGID: 2:250/1 abcd\r\x01PID: X 1\r\x01" "CHRS: CP437 2\rBody\r");
  base_.StartReadText();
  EXPECT_EQ(base_.ReadTextLine(79), "Body");
  // The text itself begins right after the control information.
  base_.StartReadText();
  EXPECT_EQ(base_.ReadLine(79), "\x01MSGID: 2:250/1 abcd");
  // Position 45 is the first byte after the 44 control bytes. Shown with their CRs the control
  // lines take 46 bytes, so StartReadText begins at 45 - 46 = -1.
  base_.SetTextPos(static_cast<int32_t>(control.size()) + 1);
  EXPECT_EQ(base_.ReadLine(79), "Body");
}

TEST_F(SquishReaderTest, ALineIsAtMostAShortText) {
  ASSERT_EQ(Store("All", std::string(300, 'a') + "\r"), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  base_.StartReadText();
  // ReadLine lowers the 400 to 255, so the 300 letters come in pieces of 255 and 45; the second
  // reaches the CR and does not count as wrapped.
  EXPECT_EQ(base_.ReadLine(400), std::string(255, 'a'));
  EXPECT_EQ(base_.ReadLine(400), std::string(45, 'a'));
  EXPECT_FALSE(base_.LastLineWrapped());
}

TEST_F(SquishReaderTest, ReadingOutsideTheTextGivesItsEnd) {
  ASSERT_EQ(Store("All", "abc"), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  // With no control information the text starts at 1, so ReadChar works out index -2 for position
  // -1 and -1 for position 0; 5 lies past the three letters even with a NUL after them.
  for (int32_t position : {-1, 0, 5, 1000000}) {
    base_.StartReadText();
    base_.SetTextPos(position);
    EXPECT_EQ(base_.ReadChar(), '\0') << position;
    EXPECT_TRUE(base_.EndOfText());
  }
}

TEST_F(SquishReaderTest, LastReadNumbersBeyondTheFile) {
  fido::ByteWriter two;
  two.U32(5);
  two.U32(6);
  Write(".sql", two.Data());
  EXPECT_EQ(base_.GetLastRead(1), 6);
  EXPECT_EQ(base_.GetLastRead(2), 0);
  EXPECT_EQ(base_.GetLastRead(-1), 0);
  base_.SetLastRead(2, 9);
  std::string sql = Read(".sql");
  ASSERT_EQ(sql.size(), 12u);
  EXPECT_EQ(sql.substr(0, 8), two.Data());
  EXPECT_EQ(U32At(sql, 8), 9u);
  // Entries are four bytes each, so entry 5 ends at byte 24, and the skipped entries 3 and 4,
  // bytes 12 to 19, have to be filled with zeros.
  base_.SetLastRead(5, 1);
  sql = Read(".sql");
  ASSERT_EQ(sql.size(), 24u);
  EXPECT_EQ(sql.substr(12, 8), std::string(8, '\0'));
  EXPECT_EQ(base_.GetLastRead(5), 1);
  base_.SetLastRead(-3, 1);
  EXPECT_EQ(Read(".sql").size(), 24u);
}

TEST_F(SquishReaderTest, TheAreaTextBecomesAnAbsoluteBaseName) {
  std::string before;
  ASSERT_EQ(dos::CurrentDir(before).Code(), 0);
  ASSERT_EQ(dos::ChangeDir(dir_.Path()).Code(), 0);
  const struct {
    const char* areaText;
    const char* file;  // the ".sqd" made, relative to the test folder
  } cases[] = {
      {"REL", "rel.sqd"},
      {"SUB/AREA.SQD", "SUB/area.sqd"},
      {"my.dir/Name.x.y", "my.dir/name.sqd"},
  };
  // The file name loses everything from its first dot and turns to lower case, while folder names
  // keep their case and their dots.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.areaText);
    SquishMsgBase base;
    base.SetAreaPath(c.areaText);
    EXPECT_FALSE(base.BaseExists());
    ASSERT_EQ(base.CreateBase(0, 0), 0);
    EXPECT_TRUE(dir_.Has(c.file));
    EXPECT_TRUE(base.BaseExists());
    // The header names the base by its full path.
    const std::string sqd = dir_.Read(c.file);
    // The name field starts at 24, after two 16-bit and five 32-bit fields.
    EXPECT_EQ(sqd.substr(24, dir_.Path().size()), dir_.Path());
  }
  ASSERT_EQ(dos::ChangeDir(before).Code(), 0);
}

}  // namespace
}  // namespace msgbase::squish
