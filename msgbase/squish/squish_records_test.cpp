// The record layouts, the index hash and the free-frame cache.
#include "msgbase/squish/squish_records.h"

#include <gtest/gtest.h>

#include <string>

#include "fidoutil/byte_codec.h"
#include "msgbase/squish/free_frame_cache.h"
#include "msgbase/squish/squish_hash.h"
#include "msgbase/testing/backend_test_base.h"

namespace msgbase::squish {
namespace {

// Sizes are taken from the encoders' real output and also pinned as numbers, so a changed constant
// cannot agree with a changed encoder unnoticed. The two sums check that the last field ends
// exactly where its record does.
TEST(SquishRecordsTest, RecordSizesAreFixed) {
  EXPECT_EQ(EncodeBaseHeader(BaseHeader{}).size(), kBaseHeaderSize);
  EXPECT_EQ(kBaseHeaderSize, 256u);
  EXPECT_EQ(EncodeFrameHeader(FrameHeader{}).size(), kFrameHeaderSize);
  EXPECT_EQ(kFrameHeaderSize, 28u);
  EXPECT_EQ(EncodeXmsg(Xmsg{}).size(), kXmsgSize);
  EXPECT_EQ(kXmsgSize, 238u);
  EXPECT_EQ(EncodeIndexRecord(IndexRecord{}).size(), kIndexRecordSize);
  EXPECT_EQ(kIndexRecordSize, 12u);
  EXPECT_EQ(kBaseReservedOffset + kBaseReservedSize, kBaseHeaderSize);
  EXPECT_EQ(kXmsgDateStringOffset + kXmsgDateStringFieldSize, kXmsgSize);
}

using backend_test::U16At;
using backend_test::U32At;

// Every numeric field set here gets a value of its own within its record, so two fields written in
// the wrong order show up. The values are only markers and need not make sense as a base: a frame
// header size of 23, for one, is just stored.
TEST(SquishRecordsTest, FieldsLieAtTheirOffsets) {
  BaseHeader base;
  base.numMsgs = 11;
  base.highMsg = 12;
  base.skipMsgs = 13;
  base.highWater = 14;
  base.nextUmsgid = 15;
  base.baseName = "NAME";
  base.beginFrame = 16;
  base.lastFrame = 17;
  base.freeFrame = 18;
  base.lastFreeFrame = 19;
  base.endFrame = 20;
  base.maxMsgs = 21;
  base.keepDays = 22;
  base.frameHeaderSize = 23;
  std::string bytes = EncodeBaseHeader(base);
  EXPECT_EQ(U16At(bytes, kBaseLengthOffset), kBaseHeaderSize);
  EXPECT_EQ(U32At(bytes, kBaseNumMsgsOffset), 11u);
  EXPECT_EQ(U32At(bytes, kBaseHighMsgOffset), 12u);
  EXPECT_EQ(U32At(bytes, kBaseSkipMsgsOffset), 13u);
  EXPECT_EQ(U32At(bytes, kBaseHighWaterOffset), 14u);
  EXPECT_EQ(U32At(bytes, kBaseNextUmsgidOffset), 15u);
  // The explicit length of 5 keeps the NUL in the expected string, which checks that the name is
  // terminated inside its field.
  EXPECT_EQ(bytes.substr(kBaseNameOffset, 5), std::string("NAME\0", 5));
  EXPECT_EQ(U32At(bytes, kBaseBeginFrameOffset), 16u);
  EXPECT_EQ(U32At(bytes, kBaseLastFrameOffset), 17u);
  EXPECT_EQ(U32At(bytes, kBaseFreeFrameOffset), 18u);
  EXPECT_EQ(U32At(bytes, kBaseLastFreeFrameOffset), 19u);
  EXPECT_EQ(U32At(bytes, kBaseEndFrameOffset), 20u);
  EXPECT_EQ(U32At(bytes, kBaseMaxMsgsOffset), 21u);
  EXPECT_EQ(U16At(bytes, kBaseKeepDaysOffset), 22u);
  EXPECT_EQ(U16At(bytes, kBaseFrameHeaderSizeOffset), 23u);

  // The values follow the declaration order of FrameHeader: next 31, prev 32, frame length 33,
  // message length 34, control length 35, then the type and the reserved word. Reordering the
  // struct's members would change what this line sets.
  FrameHeader frame{kFrameSignature, 31, 32, 33, 34, 35, kFreeFrame, 36};
  bytes = EncodeFrameHeader(frame);
  EXPECT_EQ(U32At(bytes, kFrameSignatureOffset), kFrameSignature);
  EXPECT_EQ(U32At(bytes, kFrameNextOffset), 31u);
  EXPECT_EQ(U32At(bytes, kFramePrevOffset), 32u);
  EXPECT_EQ(U32At(bytes, kFrameLengthOffset), 33u);
  EXPECT_EQ(U32At(bytes, kFrameMsgLengthOffset), 34u);
  EXPECT_EQ(U32At(bytes, kFrameControlLengthOffset), 35u);
  EXPECT_EQ(U16At(bytes, kFrameTypeOffset), kFreeFrame);
  EXPECT_EQ(U16At(bytes, kFrameReservedOffset), 36u);

  Xmsg xmsg;
  xmsg.attr = kAttrScanned | kAttrPrivate;
  xmsg.from = "F";
  xmsg.to = "T";
  xmsg.subject = "S";
  xmsg.orig = {1, 2, 3, 4};
  xmsg.dest = {5, 6, 7, 8};
  xmsg.utcOffset = -60;
  xmsg.replyTo = 41;
  xmsg.replies[0] = 42;
  xmsg.replies[8] = 43;
  xmsg.umsgid = 44;
  xmsg.dateString = "D";
  bytes = EncodeXmsg(xmsg);
  // The two flags together set bits 0 and 16, so both halves of the 32-bit attribute are checked.
  EXPECT_EQ(U32At(bytes, kXmsgAttrOffset), 0x10001u);
  EXPECT_EQ(bytes.substr(kXmsgFromOffset, 2), std::string("F\0", 2));
  EXPECT_EQ(bytes.substr(kXmsgToOffset, 2), std::string("T\0", 2));
  EXPECT_EQ(bytes.substr(kXmsgSubjectOffset, 2), std::string("S\0", 2));
  // An address is stored as 16-bit words: the fourth word of the origin lies 6 bytes in, and the
  // destination's first word lies at its own offset.
  EXPECT_EQ(U16At(bytes, kXmsgOrigOffset + 6), 4u);
  EXPECT_EQ(U16At(bytes, kXmsgDestOffset), 5u);
  // -60 in 16-bit two's complement is 65536 - 60 = 65476, or FFC4h.
  EXPECT_EQ(U16At(bytes, kXmsgUtcOffsetOffset), 0xFFC4u);
  EXPECT_EQ(U32At(bytes, kXmsgReplyToOffset), 41u);
  EXPECT_EQ(U32At(bytes, kXmsgRepliesOffset), 42u);
  // The last reply entry, index 8, is looked up through kXmsgReplyCount, so the test fails if the
  // count and the entry written no longer match.
  EXPECT_EQ(U32At(bytes, kXmsgRepliesOffset + 4 * (kXmsgReplyCount - 1)), 43u);
  EXPECT_EQ(U32At(bytes, kXmsgUmsgidOffset), 44u);
  EXPECT_EQ(bytes.substr(kXmsgDateStringOffset, 2), std::string("D\0", 2));
}

// A header whose length field says 300 has to come back byte for byte, although the struct has no
// fields for the bytes after the fixed part. They travel in the tail, which DecodeBaseHeader fills
// and EncodeBaseHeader writes out again.
TEST(SquishRecordsTest, ALongerBaseHeaderKeepsTheBytesAfterItsFields) {
  std::string bytes(300, '\0');
  fido::ByteWriter w;
  w.U16(300);
  bytes.replace(0, 2, w.Data());
  // The cast keeps the low byte only, so the pattern starts again at 256 and the last byte, 299,
  // becomes 43.
  for (size_t i = kBaseHeaderMinSize; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  BaseHeader header;
  ASSERT_TRUE(DecodeBaseHeader(bytes, header));
  EXPECT_EQ(BaseHeaderLength(header.length), 300u);
  EXPECT_EQ(EncodeBaseHeader(header), bytes);
  // One byte less than the fixed fields is already too short.
  EXPECT_FALSE(DecodeBaseHeader(bytes.substr(0, kBaseHeaderMinSize - 1), header));
  EXPECT_EQ(BaseHeaderLength(0), kBaseHeaderSize);
}

TEST(SquishRecordsTest, DatesAreStoredDateWordFirst) {
  Xmsg xmsg;
  xmsg.dateWritten = 0x1C6F4840;  // date word 1C6Fh, time word 4840h
  const std::string bytes = EncodeXmsg(xmsg);
  // The date word comes first, but within each word the low byte still leads.
  EXPECT_EQ(bytes.substr(kXmsgDateWrittenOffset, 4), std::string("\x6F\x1C\x40\x48", 4));
  EXPECT_EQ(DecodeXmsg(bytes).dateWritten, 0x1C6F4840u);
}

TEST(SquishRecordsTest, ACutFrameHeaderHasNoSignature) {
  FrameHeader header;
  header.signature = kFrameSignature;
  header.type = kFreeFrame;
  const std::string bytes = EncodeFrameHeader(header);
  EXPECT_TRUE(DecodeFrameHeader(bytes).IsFree());
  // Three bytes cannot fill the four-byte signature. IsFree and IsMessage go through IsFrame, so
  // the type a cut header decodes to does not matter.
  EXPECT_FALSE(DecodeFrameHeader(bytes.substr(0, 3)).IsFrame());
}

TEST(SquishHashTest, LettersAToZCountAsLowerCase) {
  EXPECT_EQ(SquishHash(""), 0u);
  // With the letters in lower case, each step takes 16 times the value so far plus the next
  // character: 97, then 97 * 16 + 108 = 1660, then 1660 * 16 + 108 = 26668.
  EXPECT_EQ(SquishHash("All"), 26668u);
  // Long enough for the top nibble to be folded back.
  EXPECT_EQ(SquishHash("Piet Receiver"), 27842u);
  EXPECT_EQ(SquishHash("abcdefghijklmnop"), 0x0BD01060u);
  for (const char* variant : {"SYSOP", "sysop", "SySoP", "sYSOp"}) {
    EXPECT_EQ(SquishHash(variant), SquishHash("Sysop")) << variant;
  }
  EXPECT_EQ(SquishHash("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), SquishHash("abcdefghijklmnopqrstuvwxyz"));
  // Letters outside A to Z keep their case (code page 437: 8Eh and its lower case 84h).
  EXPECT_NE(SquishHash("\x8E"), SquishHash("\x84"));
  // A hundred of the highest byte value would carry far past 32 bits, and the top bit of the
  // result still has to be clear.
  EXPECT_LE(SquishHash(std::string(100, '\xFF')), 0x7FFFFFFFu);
}

// For a need of 250 the frame of 250 is out, because a frame must be longer than asked. The two of
// 260 beat the one of 300, and the one added first is taken. Taking a frame removes it, so the
// same request then gives the other.
TEST(FreeFrameCacheTest, TakesTheSmallestFrameLongerThanNeeded) {
  FreeFrameCache cache;
  cache.Reset(true);
  ASSERT_TRUE(cache.Add(1000, 300));
  ASSERT_TRUE(cache.Add(2000, 260));
  ASSERT_TRUE(cache.Add(3000, 250));
  ASSERT_TRUE(cache.Add(4000, 260));
  EXPECT_FALSE(cache.TakeBestFit(300).has_value());  // equal is not enough
  auto taken = cache.TakeBestFit(250);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->offset, 2000u);  // the first of two equals
  taken = cache.TakeBestFit(250);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->offset, 4000u);
  // Left are the frames at 1000 and 3000, of 300 and 250 bytes.
  EXPECT_EQ(cache.Count(), 2u);
  // The emptied entry is the first one used again.
  ASSERT_TRUE(cache.Add(5000, 999));
  // Both older frames are shorter than 500, so only the frame just added can answer.
  taken = cache.TakeBestFit(500);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->offset, 5000u);
}

// The first input is 26 bytes long: 17 and 7 for the lines, the written NUL and the literal's own;
// reading stops at the first NUL. The third input is cut to four bytes, so a 01h still follows its
// NUL and must not start a line.
TEST(SquishRecordsTest, ControlInformationAsLines) {
  struct Case {
    std::string info;
    std::string lines;
  } cases[] = {
      {std::string("\x01MSGID: 2:250/1 1\x01PID: X\0", 26), "\x01MSGID: 2:250/1 1\r\x01PID: X\r"},
      // Lines some writers end with a CR, no NUL at all, empty lines and bytes after the NUL.
      {"\x01" "A\r\x01\x01" "B\r\n", "\x01" "A\r\x01" "B\r"},
      {std::string("\x01" "A\0\x01" "B", 4), "\x01" "A\r"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ControlInfoLines(c.info), c.lines) << c.info;
  // The literals are split after \x01 because A and B are hex digits and would otherwise be read
  // as part of the escape. The seven bytes are 2 for the first line, 4 for the second and one NUL
  // for both.
  EXPECT_EQ(EncodeControlInfo({"\x01" "A", "\x01" "B 1"}), std::string("\x01" "A\x01" "B 1\0", 7));
  EXPECT_EQ(EncodeControlInfo({}), "");
}

TEST(FreeFrameCacheTest, HoldsAFixedNumberOfFrames) {
  FreeFrameCache cache;
  cache.Reset(true);
  for (uint32_t i = 1; i <= kFreeCacheEntries; ++i) ASSERT_TRUE(cache.Add(i * 1000, 300));
  // A full cache refuses a new frame and pushes none out, so the count stays the same.
  EXPECT_FALSE(cache.Add(1, 300));
  EXPECT_EQ(cache.Count(), kFreeCacheEntries);
  // Reset(false) drops the frames and also marks the cache as not loaded, after which even a need
  // of 0 finds nothing.
  cache.Reset(false);
  EXPECT_FALSE(cache.Loaded());
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_FALSE(cache.TakeBestFit(0).has_value());
}

}  // namespace
}  // namespace msgbase::squish
