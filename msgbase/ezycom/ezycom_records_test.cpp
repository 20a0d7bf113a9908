/*
 * Checks the record encoding against literal bytes and offsets worked out by hand. The header
 * tests write through the setters and compare the raw bytes as well as the getters' results, so a
 * setter and a getter that are wrong in the same way are still noticed. The other tests cover the
 * addressee entry and the last-read offset, which need no record object.
 */
#include "msgbase/ezycom/ezycom_records.h"

#include <gtest/gtest.h>

#include <string>

#include "fidoutil/byte_codec.h"
#include "fidoutil/crc32.h"
#include "msgbase/ezycom/ezycom_format.h"

namespace msgbase::ezycom {
namespace {

TEST(EzyRecords, SizesAndTheLastFieldEndingTheHeader) {
  EXPECT_EQ(kHeaderRecordSize, 186u);
  // A text field takes its length byte plus its width: 113 + 1 + 72 = 186.
  EXPECT_EQ(kSubjectOffset + 1 + kSubjectWidth, kHeaderRecordSize);
  EXPECT_EQ(kToNameOffset + 1 + kNameWidth, kFromNameOffset);
  EXPECT_EQ(kFromNameOffset + 1 + kNameWidth, kSubjectOffset);
  EXPECT_EQ(kFastRecordSize, 8u);
  EXPECT_EQ(kExportFileSize, 1024u);
  EXPECT_EQ(kCountFileSize, 2048u);
}

TEST(EzyRecords, FieldsLandAtTheirOffsets) {
  HeaderRecord r;
  r.SetU16(kReplyToOffset, 0x1234);
  r.SetU32(kTextLengthOffset, 0xA1B2C3D4);
  r.SetAddress(kOrigAddrOffset, {2, 280, 1, 5});
  r.SetText(kSubjectOffset, kSubjectWidth, "Hi");
  const std::string bytes(reinterpret_cast<const char*>(r.Data()), kHeaderRecordSize);
  EXPECT_EQ(bytes.substr(0, 2), "\x34\x12");
  EXPECT_EQ(bytes.substr(8, 4), "\xD4\xC3\xB2\xA1");
  // The explicit length keeps the zero bytes in the string; 280 is 0x0118 and lies low byte first
  // as 18 01.
  EXPECT_EQ(bytes.substr(20, 8), std::string("\x02\x00\x18\x01\x01\x00\x05\x00", 8));
  EXPECT_EQ(bytes.substr(113, 3), "\x02Hi");
  EXPECT_EQ(r.Address(kOrigAddrOffset), (fido::FidoAddress{2, 280, 1, 5}));
  EXPECT_EQ(r.U32(kTextLengthOffset), 0xA1B2C3D4u);
}

TEST(EzyRecords, TextsAreCutAndKeepTheBytesBehindThem) {
  HeaderRecord r;
  r.SetText(kToNameOffset, kNameWidth, std::string(50, 'n'));
  EXPECT_EQ(r.Text(kToNameOffset, kNameWidth), std::string(35, 'n'));
  EXPECT_EQ(r.U8(kFromNameOffset), 0) << "the next field is untouched";
  r.SetText(kToNameOffset, kNameWidth, "Bob");
  EXPECT_EQ(r.Text(kToNameOffset, kNameWidth), "Bob");
  // `Bob` takes the length byte and three characters, so offset 4 holds the first byte it did not
  // overwrite.
  EXPECT_EQ(r.U8(kToNameOffset + 4), 'n') << "the old characters behind the shorter name stay";
  // A length byte beyond the width reads as the whole field.
  r.SetU8(kToNameOffset, 200);
  EXPECT_EQ(r.Text(kToNameOffset, kNameWidth).size(), kNameWidth);
}

TEST(EzyRecords, FastRecordHoldsTheUncompletedCrcOfTheUpperCaseName) {
  const std::string record = EncodeFastRecord("Sysop", 12, 0x10005);
  ASSERT_EQ(record.size(), kFastRecordSize);
  fido::ByteReader r(record);
  // Inverting the finished CRC undoes its last step, which the stored value does not go through.
  EXPECT_EQ(r.U32(), ~fido::Crc32("SYSOP", 5));
  EXPECT_EQ(r.U16(), 12);
  EXPECT_EQ(r.U16(), 5) << "the low 16 bits of the number";
}

// The skipped words add up: area 999 has 998 / 16 = 62 of them in front of its own.
TEST(EzyRecords, LastReadWordsSkipOneWordBeforeEveryGroupOfSixteenAreas) {
  const struct {
    int64_t user;
    uint16_t recordSize;
    int32_t area;
    int64_t offset;
  } cases[] = {
      {0, 0, 1, 2},
      {0, 0, 16, 32},
      {0, 0, 17, 36},
      {0, 0, 32, 66},
      {0, 0, 33, 70},
      {3, 2124, 12, 3 * 2124 + 24},
      {1, 100, 999, 100 + 2 * (999 + 62)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastReadOffset(c.user, c.recordSize, c.area), c.offset)
        << "user " << c.user << " area " << c.area;
  }
}

}  // namespace
}  // namespace msgbase::ezycom
