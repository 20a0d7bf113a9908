// The file database's records encoded and decoded back.
#include "ra/file_base_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ra/file_base_area_fixture.h"

namespace ra {
namespace {

// The entries reach the limits of the fields: a 12-character name, a 35-character tag and numbers
// with all bits set must come back uncut.
TEST(FdbRecords, DecodingGivesBackWhatWasEncoded) {
  const std::vector<FileBaseEntry> entries = {
      TestEntry("FOO.ZIP", 1234, 0),
      TestEntry("TWELVE12.ZIP", 0xFFFFFFFF, 0x01020304),
      {"A", 0, 0, std::string(35, 'T'), 0xFFFFFFFF, 7},
  };
  for (const FileBaseEntry& e : entries) {
    SCOPED_TRACE(e.fileName);
    EXPECT_TRUE(DecodeHeaderRecord(EncodeHeaderRecord(e)) == e);
    const IndexEntry index = DecodeIndexRecord(EncodeIndexRecord(e));
    EXPECT_EQ(index.fileName, e.fileName);
    EXPECT_EQ(index.importTime, e.importTime);
    EXPECT_EQ(index.descriptionOffset, e.descriptionOffset);
  }
}

// A length byte of 200 gives a name of 12 characters, and the size after it is still read from
// byte 13, so the reader moves on by the width of the field. The first 20 bytes hold the whole
// size but end long before the description offset at 170, which therefore reads as zero.
TEST(FdbRecords, ALengthByteBeyondTheFieldAndAShortRecordStayInside) {
  std::string header = EncodeHeaderRecord(TestEntry("FOO.ZIP", 5, 9));
  header[0] = static_cast<char>(200);
  EXPECT_EQ(DecodeHeaderRecord(header).fileName.size(), kFdbNameLength);
  const FileBaseEntry cut = DecodeHeaderRecord(header.substr(0, 20));
  EXPECT_EQ(cut.size, 5u);
  EXPECT_EQ(cut.descriptionOffset, 0u);
}

}  // namespace
}  // namespace ra
