/*
 * Pins the byte layout of the Hudson records. Samples go through the encoders and are then read at
 * the offset constants by small helpers that assemble the values without the codec, because a
 * round trip alone would miss a mistake made alike in encoder and decoder. Further cases feed
 * overlong, damaged and short input to check that texts stay within their widths and that missing
 * bytes read as zero.
 */
#include "msgbase/hudson/hudson_format.h"

#include <gtest/gtest.h>

#include <string>

namespace msgbase::hudson {
namespace {

uint16_t U16At(const std::string& bytes, size_t at) {
  // The casts to uint8_t matter where char is signed: a low byte of 0xFF would otherwise widen to
  // -1 and overwrite the high byte with ones.
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               (static_cast<uint8_t>(bytes[at + 1]) << 8));
}
uint8_t U8At(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }
std::string TextAt(const std::string& bytes, size_t at) {
  // Takes the length byte at its word, so it suits only records with intact lengths. For Bob the
  // byte at the offset is 3 and the text starts one further on.
  return bytes.substr(at + 1, U8At(bytes, at));
}

Header SampleHeader() {
  Header h;
  // The bytes of the numeric fields run from 01 to 1B without a repeat, so swapped fields or
  // swapped bytes show up as a wrong value.
  h.msgNum = 0x0102;
  h.prevReply = 0x0304;
  h.nextReply = 0x0506;
  h.timesRead = 0x0708;
  h.startBlock = 0x090A;
  h.numBlocks = 0x0B0C;
  h.destNet = 0x0D0E;
  h.destNode = 0x0F10;
  h.origNet = 0x1112;
  h.origNode = 0x1314;
  h.destZone = 0x15;
  h.origZone = 0x16;
  h.cost = 0x1718;
  h.msgAttr = 0x19;
  h.netAttr = 0x1A;
  h.board = 0x1B;
  h.postTime = "12:34";
  h.postDate = "01-02-03";
  h.whoTo = "Alice";
  h.whoFrom = "Bob";
  h.subject = "Hello";
  return h;
}

TEST(HudsonFormatTest, HeaderFieldsLandAtTheirOffsets) {
  std::string bytes = EncodeHeader(SampleHeader());
  // A wrong size ends the test here, since the checks below index the string at fixed offsets.
  ASSERT_EQ(bytes.size(), kHeaderRecordSize);
  EXPECT_EQ(U16At(bytes, kHeaderMsgNumOffset), 0x0102);
  EXPECT_EQ(U16At(bytes, kHeaderPrevReplyOffset), 0x0304);
  EXPECT_EQ(U16At(bytes, kHeaderNextReplyOffset), 0x0506);
  EXPECT_EQ(U16At(bytes, kHeaderTimesReadOffset), 0x0708);
  EXPECT_EQ(U16At(bytes, kHeaderStartBlockOffset), 0x090A);
  EXPECT_EQ(U16At(bytes, kHeaderNumBlocksOffset), 0x0B0C);
  EXPECT_EQ(U16At(bytes, kHeaderDestNetOffset), 0x0D0E);
  EXPECT_EQ(U16At(bytes, kHeaderDestNodeOffset), 0x0F10);
  EXPECT_EQ(U16At(bytes, kHeaderOrigNetOffset), 0x1112);
  EXPECT_EQ(U16At(bytes, kHeaderOrigNodeOffset), 0x1314);
  EXPECT_EQ(U8At(bytes, kHeaderDestZoneOffset), 0x15);
  EXPECT_EQ(U8At(bytes, kHeaderOrigZoneOffset), 0x16);
  EXPECT_EQ(U16At(bytes, kHeaderCostOffset), 0x1718);
  EXPECT_EQ(U8At(bytes, kHeaderMsgAttrOffset), 0x19);
  EXPECT_EQ(U8At(bytes, kHeaderNetAttrOffset), 0x1A);
  EXPECT_EQ(U8At(bytes, kHeaderBoardOffset), 0x1B);
  EXPECT_EQ(TextAt(bytes, kHeaderPostTimeOffset), "12:34");
  EXPECT_EQ(TextAt(bytes, kHeaderPostDateOffset), "01-02-03");
  EXPECT_EQ(TextAt(bytes, kHeaderWhoToOffset), "Alice");
  EXPECT_EQ(TextAt(bytes, kHeaderWhoFromOffset), "Bob");
  EXPECT_EQ(TextAt(bytes, kHeaderSubjectOffset), "Hello");
  // The subject is the last field and fills the record to its end.
  EXPECT_EQ(kHeaderSubjectOffset + 1 + kSubjectWidth, kHeaderRecordSize);
}

TEST(HudsonFormatTest, HeaderRoundTripsAndCutsLongTexts) {
  Header h = SampleHeader();
  // Both texts exceed their fields, 50 characters against 35 and 100 against 72. whoFrom directly
  // follows whoTo in the record, so its check below shows that the cut text did not spill over or
  // shift what comes after.
  h.whoTo = std::string(50, 'T');
  h.subject = std::string(100, 'S');
  Header back = DecodeHeader(EncodeHeader(h));
  EXPECT_EQ(back.msgNum, h.msgNum);
  EXPECT_EQ(back.cost, h.cost);
  EXPECT_EQ(back.board, h.board);
  EXPECT_EQ(back.postDate, h.postDate);
  EXPECT_EQ(back.whoTo, std::string(kNameWidth, 'T'));
  EXPECT_EQ(back.whoFrom, "Bob");
  EXPECT_EQ(back.subject, std::string(kSubjectWidth, 'S'));
}

TEST(HudsonFormatTest, DamagedLengthBytesStayInsideTheirFields) {
  std::string bytes = EncodeHeader(SampleHeader());
  // Only the length byte is damaged. The decoder has to cap it at 35 and still advance by the
  // whole field, or whoFrom would be read from the wrong place.
  bytes[kHeaderWhoToOffset] = static_cast<char>(0xFF);
  bytes[kHeaderSubjectOffset] = static_cast<char>(0xFF);
  Header back = DecodeHeader(bytes);
  EXPECT_EQ(back.whoTo.size(), kNameWidth);
  EXPECT_EQ(back.whoTo.substr(0, 5), "Alice");
  EXPECT_EQ(back.whoFrom, "Bob");
  EXPECT_EQ(back.subject.size(), kSubjectWidth);

  std::string addressee = EncodeAddressee("Carol");
  addressee[0] = static_cast<char>(200);
  EXPECT_EQ(DecodeAddressee(addressee).size(), kNameWidth);
}

TEST(HudsonFormatTest, ShortRecordsDecodeAsZeros) {
  // The explicit length keeps the zero byte inside the string. Two bytes give msgNum 5; the third
  // is the low byte of prevReply, whose absent high byte counts as zero, which makes 7.
  Header h = DecodeHeader(std::string("\x05\x00\x07", 3));
  EXPECT_EQ(h.msgNum, 5);
  EXPECT_EQ(h.prevReply, 7);
  EXPECT_EQ(h.numBlocks, 0);
  EXPECT_EQ(h.subject, "");
  EXPECT_EQ(DecodeBaseInfo("").highMsg, 0);
}

TEST(HudsonFormatTest, BaseInfoLayout) {
  BaseInfo info;
  info.lowMsg = 1;
  info.highMsg = 0x1234;
  info.totalMsgs = 0x0456;
  // Setting the first and the last board checks both ends of the table: entry 199 lies at 6 + 2 *
  // 199 = 404, the last two bytes of the 406.
  info.activeMsgs[0] = 0x0A0B;
  info.activeMsgs[kBoardCount - 1] = 0x0C0D;
  std::string bytes = EncodeBaseInfo(info);
  ASSERT_EQ(bytes.size(), kInfoRecordSize);
  EXPECT_EQ(U16At(bytes, kInfoLowMsgOffset), 1);
  EXPECT_EQ(U16At(bytes, kInfoHighMsgOffset), 0x1234);
  EXPECT_EQ(U16At(bytes, kInfoTotalMsgsOffset), 0x0456);
  EXPECT_EQ(U16At(bytes, kInfoActiveMsgsOffset), 0x0A0B);
  EXPECT_EQ(U16At(bytes, kInfoActiveMsgsOffset + 2 * (kBoardCount - 1)), 0x0C0D);
  EXPECT_EQ(DecodeBaseInfo(bytes).activeMsgs, info.activeMsgs);
  // The lock lies just past the record, so taking it never blocks reading the record.
  EXPECT_EQ(kLockOffset, static_cast<int64_t>(kInfoRecordSize));
}

TEST(HudsonFormatTest, SmallRecordSizes) {
  EXPECT_EQ(EncodeIndexRecord({0xFFFF, 7}), std::string("\xFF\xFF\x07", kIndexRecordSize));
  // 0xC8 is 200, the highest board number, and comes out right only if the byte is read as
  // unsigned.
  IndexRecord idx = DecodeIndexRecord(std::string("\x34\x12\xC8", 3));
  EXPECT_EQ(idx.msgNum, 0x1234);
  EXPECT_EQ(idx.board, 200);
  EXPECT_EQ(EncodeAddressee("Bob").size(), kToIndexRecordSize);
  EXPECT_EQ(EncodeAddressee("Bob").substr(0, 4), std::string("\003Bob"));
  LastReadRecord lr{};
  lr[199] = 0x0102;
  std::string lrBytes = EncodeLastRead(lr);
  ASSERT_EQ(lrBytes.size(), kLastReadRecordSize);
  EXPECT_EQ(U16At(lrBytes, 398), 0x0102);
  EXPECT_EQ(DecodeLastRead(lrBytes), lr);
}

TEST(HudsonFormatTest, TextBlockIsLengthThenZeroFilledCharacters) {
  std::string block = EncodeTextBlock("abc");
  ASSERT_EQ(block.size(), kTextBlockSize);
  // The octal escape ends after three digits; a hex escape would take in a, b and c as further
  // digits.
  EXPECT_EQ(block.substr(0, 4), std::string("\003abc"));
  EXPECT_EQ(block.find_first_not_of('\0', 4), std::string::npos);
  EXPECT_EQ(DecodeTextBlock(EncodeTextBlock(std::string(300, 'x'))), std::string(255, 'x'));
}

TEST(HudsonFormatTest, BoardEntryRejectsNumbersOutsideTheTable) {
  std::array<uint16_t, kBoardCount> table{};
  // 0 and 201 are the nearest numbers outside the range. Unchecked, 0 - 1 would wrap to a huge
  // unsigned index.
  EXPECT_EQ(BoardEntry(table, 0), nullptr);
  EXPECT_EQ(BoardEntry(table, 201), nullptr);
  EXPECT_EQ(BoardEntry(table, 1), &table[0]);
  EXPECT_EQ(BoardEntry(table, 200), &table[199]);
}

}  // namespace
}  // namespace msgbase::hudson
