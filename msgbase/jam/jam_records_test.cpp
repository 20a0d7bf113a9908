/*
 * Pins the stored byte layout of the JAM records and the limits of the subfield functions. Records
 * are encoded from known values, checked at the offsets the format constants give, then decoded
 * again, so an encoder and decoder that share the same mistake are still caught. Damaged input is
 * made by shortening the bytes, changing the signature or giving false lengths. The subfield walk
 * runs from a table of cases that compares the visits in order.
 */
#include "msgbase/jam/jam_records.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fidoutil/byte_codec.h"
#include "msgbase/testing/backend_test_base.h"

namespace msgbase::jam {
namespace {

using backend_test::U32At;

TEST(JamRecordsTest, BaseHeaderFieldsSitAtTheirOffsets) {
  // Each field gets its own value, so two swapped fields would show up at their offsets.
  BaseHeader h{0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555};
  std::string bytes = EncodeBaseHeader(h);
  // An ASSERT ends the test here on a wrong size, before the offset checks read from the string.
  ASSERT_EQ(bytes.size(), kBaseHeaderSize);
  // The explicit length 4 keeps the zero byte, which a string built from the bare literal would
  // lose.
  EXPECT_EQ(bytes.substr(0, 4), std::string("JAM\0", 4));
  EXPECT_EQ(U32At(bytes, kBaseDateCreatedOffset), 0x11111111u);
  EXPECT_EQ(U32At(bytes, kBaseModCounterOffset), 0x22222222u);
  EXPECT_EQ(U32At(bytes, kBaseActiveMsgsOffset), 0x33333333u);
  EXPECT_EQ(U32At(bytes, kBasePasswordCrcOffset), 0x44444444u);
  EXPECT_EQ(U32At(bytes, kBaseMsgNumOffset), 0x55555555u);
  EXPECT_EQ(bytes.substr(kBaseReservedOffset), std::string(kBaseReservedSize, '\0'));

  BaseHeader back;
  ASSERT_TRUE(DecodeBaseHeader(bytes, back));
  EXPECT_EQ(back.baseMsgNum, 0x55555555u);
  EXPECT_EQ(back.activeMsgs, 0x33333333u);
  EXPECT_FALSE(DecodeBaseHeader(bytes.substr(0, kBaseHeaderSize - 1), back));
  // The bytes have their full length again, so only the changed fourth signature byte can cause
  // the refusal.
  bytes[3] = 'X';
  EXPECT_FALSE(DecodeBaseHeader(bytes, back));
}

TEST(JamRecordsTest, MessageHeaderFieldsSitAtTheirOffsets) {
  MsgHeader h;
  // The two bytes of 0102h differ, so a wrong byte order would be seen.
  h.revision = 0x0102;
  h.subfieldLen = 1;
  h.timesRead = 2;
  h.msgIdCrc = 3;
  h.replyCrc = 4;
  h.replyTo = 5;
  h.reply1st = 6;
  h.replyNext = 7;
  h.dateWritten = 8;
  h.dateReceived = 9;
  h.dateProcessed = 10;
  h.messageNumber = 11;
  h.attribute = 12;
  h.attribute2 = 13;
  h.offset = 14;
  h.txtLen = 15;
  h.passwordCrc = 16;
  h.cost = 17;
  std::string bytes = EncodeMsgHeader(h);
  ASSERT_EQ(bytes.size(), kMsgHeaderSize);
  EXPECT_EQ(bytes.substr(0, 4), std::string("JAM\0", 4));
  EXPECT_EQ(U32At(bytes, kMsgRevisionOffset), 0x0102u);  // and the reserved word is 0
  const std::vector<std::pair<size_t, uint32_t>> fields = {
      {kMsgSubfieldLenOffset, 1}, {kMsgTimesReadOffset, 2},      {kMsgIdCrcOffset, 3},
      {kMsgReplyCrcOffset, 4},    {kMsgReplyToOffset, 5},        {kMsgReply1stOffset, 6},
      {kMsgReplyNextOffset, 7},   {kMsgDateWrittenOffset, 8},    {kMsgDateReceivedOffset, 9},
      {kMsgDateProcessedOffset, 10}, {kMsgNumberOffset, 11},     {kMsgAttributeOffset, 12},
      {kMsgAttribute2Offset, 13}, {kMsgTextOffsetOffset, 14},    {kMsgTxtLenOffset, 15},
      {kMsgPasswordCrcOffset, 16}, {kMsgCostOffset, 17},
  };
  for (auto [offset, value] : fields) EXPECT_EQ(U32At(bytes, offset), value) << "offset " << offset;

  MsgHeader back;
  ASSERT_TRUE(DecodeMsgHeader(bytes, back));
  // Comparing the bytes encoded again covers all the decoded fields at once: a field read from the
  // wrong place would come back changed.
  EXPECT_EQ(EncodeMsgHeader(back), bytes);
  EXPECT_FALSE(DecodeMsgHeader(bytes.substr(0, kMsgHeaderSize - 1), back));
}

TEST(JamRecordsTest, IndexAndLastReadRecords) {
  std::string index = EncodeIndexRecord({0xAABBCCDD, 0x01020304});
  // The lowest byte comes first: AABBCCDDh is stored as DD CC BB AA.
  EXPECT_EQ(index, std::string("\xDD\xCC\xBB\xAA\x04\x03\x02\x01", kIndexRecordSize));
  EXPECT_EQ(DecodeIndexRecord(index).hdrOffset, 0x01020304u);

  std::string lastRead = EncodeLastRead({1, 2, 3, 4});
  ASSERT_EQ(lastRead.size(), kLastReadRecordSize);
  // userId follows the four bytes of userCrc, hence offset 4.
  EXPECT_EQ(U32At(lastRead, 4), 2u);
  EXPECT_EQ(DecodeLastRead(lastRead).highReadMsg, 4u);
}

TEST(JamRecordsTest, EmptySlotIsDecidedByTheOffsetsTopBit) {
  EXPECT_TRUE(IsEmptySlot({kEmptyCrc, kEmptyCrc}));
  // toCrc holds an ordinary value here, so the answer can come only from the top bit of the
  // offset.
  EXPECT_TRUE(IsEmptySlot({0x12345678, 0x80000400}));
  // An empty receiver name gives ToCRC FFFFFFFFh on a live message.
  EXPECT_FALSE(IsEmptySlot({kEmptyCrc, 1024}));
}

TEST(JamRecordsTest, NameCrcIgnoresCaseAndIsNotInverted) {
  EXPECT_EQ(NameCrc(""), 0xFFFFFFFFu);
  // The CRC-32 of "abc" is 352441C2h; the name CRC is the same register before the inversion.
  EXPECT_EQ(NameCrc("abc"), ~0x352441C2u);
  EXPECT_EQ(NameCrc("ABC"), NameCrc("abc"));
  // C4h and E4h differ by 20h, just as 'A' and 'a' do, so lowering by that bit alone would wrongly
  // make them equal.
  EXPECT_NE(NameCrc("\xC4"), NameCrc("\xE4"));  // only A-Z are lowered
}

TEST(JamRecordsTest, SubfieldsAreKeptWithinTheirArea) {
  std::string area;
  ASSERT_TRUE(AppendSubfield(area, kSenderName, "Ann"));
  // Kind 2, a zero word and length 3 make the 8-byte head, and the three letters bring the total
  // to 11.
  EXPECT_EQ(area, std::string("\x02\x00\x00\x00\x03\x00\x00\x00" "Ann", 11));
  // Exactly filling the area is refused, one byte less fits.
  std::string big(kSubfieldAreaSize - area.size() - kSubfieldHeadSize, 'x');
  // The 11 bytes present, the new head and `big` add up to exactly kSubfieldAreaSize.
  EXPECT_FALSE(AppendSubfield(area, kOtherKludge, big));
  big.pop_back();
  EXPECT_TRUE(AppendSubfield(area, kOtherKludge, big));
  // This size also shows that the refused call above added nothing to the area.
  EXPECT_EQ(area.size(), kSubfieldAreaSize - 1);
}

// One input for ForEachSubfield with the visits it must produce, in order; `name` is printed when
// a case fails.
struct WalkCase {
  const char* name;
  std::string area;
  uint32_t subfieldLen;
  std::vector<std::pair<uint16_t, std::string>> expected;
};

// Builds a subfield whose DatLen is given apart from its text, so the two may disagree;
// AppendSubfield cannot produce that.
std::string Subfield(uint16_t kind, uint32_t datLen, const std::string& text) {
  fido::ByteWriter w;
  w.U16(kind);
  w.U16(0);
  w.U32(datLen);
  w.Bytes(text);
  return w.Take();
}

TEST(JamRecordsTest, SubfieldWalkNeverLeavesItsBounds) {
  // Each subfield takes 8 + 3 = 11 bytes, 22 together. A subfieldLen of 11 therefore ends the walk
  // right after "Ann", and three extra bytes are too few for another head.
  std::string two = Subfield(2, 3, "Ann") + Subfield(3, 3, "Bob");
  const std::vector<WalkCase> cases = {
      {"whole", two, static_cast<uint32_t>(two.size()), {{2, "Ann"}, {3, "Bob"}}},
      {"SubfieldLen stops the walk", two, 11, {{2, "Ann"}}},
      {"SubfieldLen beyond the bytes read", two, 0xFFFFFFFF, {{2, "Ann"}, {3, "Bob"}}},
      {"DatLen beyond the bytes read", Subfield(6, 0xFFFFFFF0, "Hello"), 0xFFFFFFFF, {{6, "Hello"}}},
      {"a head cut short", two + std::string("\x07\x00\x00", 3), 0xFFFFFFFF, {{2, "Ann"}, {3, "Bob"}}},
      {"nothing", "", 100, {}},
  };
  for (const WalkCase& c : cases) {
    std::vector<std::pair<uint16_t, std::string>> seen;
    // emplace_back copies each view into a string of its own, and comparing the whole list also
    // catches a missing, extra or misplaced visit.
    ForEachSubfield(c.area, c.subfieldLen,
                    [&](uint16_t kind, std::string_view text) { seen.emplace_back(kind, text); });
    EXPECT_EQ(seen, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace msgbase::jam
