/*
 * Tests the encoders in two ways: byte for byte against files the fixture writes, and by loading
 * their output again. The first catches a misplaced field even if encoder and reader agree on it;
 * the second shows that the values survive the round trip.
 */
#include "ra/ra_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testdata/fixture.h"

namespace ra {
namespace {

using testdata::BbsFixture;

// The test BBS writes RA's files by its own encoding, so each record is held against bytes that
// did not come from the code under test.
TEST(RaRecords, EncodeAsTheTestSystemWritesThem) {
  BbsFixture bbs;
  bbs.AddMsgAreaRecord({3, "Pelk reports", 0x80, "/bbs/ra/jam/pelk"});
  bbs.AddMsgAreaRecord({4, "Local", 0, ""});
  bbs.AddFileAreaRecord({12, "Utilities", "/bbs/files/utils/"});
  // An unnamed record keeps its number and its full length in the file.
  bbs.AddFileAreaRecord({13, "", ""});
  bbs.WriteRaFiles();

  // Whole files are compared, so the zero padding and the total length are checked along with the
  // fields.
  EXPECT_EQ(EncodeConfigRa({kNumberedVersion, bbs.MsgBaseDir(), bbs.FileBaseDir()}),
            BbsFixture::ReadFile(bbs.RaDir() + "CONFIG.RA"));
  EXPECT_EQ(
      EncodeMessagesRa({{3, "Pelk reports", true, "/bbs/ra/jam/pelk"}, {4, "Local", false, ""}}),
      BbsFixture::ReadFile(bbs.RaDir() + "MESSAGES.RA"));
  EXPECT_EQ(EncodeFilesRa({{12, "Utilities", "/bbs/files/utils/"}, {13, "", ""}}),
            BbsFixture::ReadFile(bbs.RaDir() + "FILES.RA"));
}

TEST(RaRecords, ReadBackByLoadRaData) {
  BbsFixture bbs;
  const std::string dir = bbs.RaDir();
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::FILE* file = std::fopen((dir + name).c_str(), "wb");
    // A failed assertion returns from the lambda only; the test itself runs on.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  };
  // This version makes the loader take the stored numbers 7, 8 and 12 instead of positions.
  write("CONFIG.RA", EncodeConfigRa({kNumberedVersion, "/bbs/msgbase/", "/bbs/fdb/"}));
  write("MESSAGES.RA",
        EncodeMessagesRa({{7, "Reports", true, "/bbs/jam/pelk"}, {8, "Hudson", false, ""}}));
  write("FILES.RA", EncodeFilesRa({{12, "Utilities", "/bbs/files/utils/"}}));

  RaData ra = LoadRaData(dir);
  EXPECT_EQ(ra.msgBaseDir, "/bbs/msgbase/");
  EXPECT_EQ(ra.fileBaseDir, "/bbs/fdb/");
  EXPECT_EQ(RaMsgAreaId(ra, 7), "J/bbs/jam/pelk");
  // Number 8 is the second record, hence board 002.
  EXPECT_EQ(RaMsgAreaId(ra, 8), "H002/bbs/msgbase/");
  EXPECT_EQ(RaFileAreaDir(ra, 12), "/bbs/files/utils/");
}

}  // namespace
}  // namespace ra
