// The record layouts, the index hash and the free-frame cache.
#include "msgbase/squish/squish_records.h"

#include <gtest/gtest.h>

#include <string>

#include "fidoutil/byte_codec.h"
#include "msgbase/squish/free_frame_cache.h"
#include "msgbase/squish/squish_hash.h"

namespace msgbase::squish {
namespace {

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

TEST(SquishRecordsTest, ALongerBaseHeaderKeepsTheBytesAfterItsFields) {
  std::string bytes(300, '\0');
  fido::ByteWriter w;
  w.U16(300);
  bytes.replace(0, 2, w.Data());
  for (size_t i = kBaseHeaderMinSize; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  BaseHeader header;
  ASSERT_TRUE(DecodeBaseHeader(bytes, header));
  EXPECT_EQ(BaseHeaderLength(header.length), 300u);
  EXPECT_EQ(EncodeBaseHeader(header), bytes);
  EXPECT_FALSE(DecodeBaseHeader(bytes.substr(0, kBaseHeaderMinSize - 1), header));
  EXPECT_EQ(BaseHeaderLength(0), kBaseHeaderSize);
}

TEST(SquishRecordsTest, DatesAreStoredDateWordFirst) {
  Xmsg xmsg;
  xmsg.dateWritten = 0x1C6F4840;  // date word 1C6Fh, time word 4840h
  const std::string bytes = EncodeXmsg(xmsg);
  EXPECT_EQ(bytes.substr(kXmsgDateWrittenOffset, 4), std::string("\x6F\x1C\x40\x48", 4));
  EXPECT_EQ(DecodeXmsg(bytes).dateWritten, 0x1C6F4840u);
}

TEST(SquishRecordsTest, ACutFrameHeaderHasNoSignature) {
  FrameHeader header;
  header.signature = kFrameSignature;
  header.type = kFreeFrame;
  const std::string bytes = EncodeFrameHeader(header);
  EXPECT_TRUE(DecodeFrameHeader(bytes).IsFree());
  EXPECT_FALSE(DecodeFrameHeader(bytes.substr(0, 3)).IsFrame());
}

TEST(SquishHashTest, LettersAToZCountAsLowerCase) {
  EXPECT_EQ(SquishHash(""), 0u);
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
  EXPECT_LE(SquishHash(std::string(100, '\xFF')), 0x7FFFFFFFu);
}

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
  EXPECT_EQ(cache.Count(), 2u);
  // The emptied entry is the first one used again.
  ASSERT_TRUE(cache.Add(5000, 999));
  taken = cache.TakeBestFit(500);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->offset, 5000u);
}

TEST(FreeFrameCacheTest, HoldsAFixedNumberOfFrames) {
  FreeFrameCache cache;
  cache.Reset(true);
  for (uint32_t i = 1; i <= kFreeCacheEntries; ++i) ASSERT_TRUE(cache.Add(i * 1000, 300));
  EXPECT_FALSE(cache.Add(1, 300));
  EXPECT_EQ(cache.Count(), kFreeCacheEntries);
  cache.Reset(false);
  EXPECT_FALSE(cache.Loaded());
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_FALSE(cache.TakeBestFit(0).has_value());
}

}  // namespace
}  // namespace msgbase::squish
