/*
 * Checks the loader against RA files that a fixture writes to disk. The usual path is to add
 * records, call WriteRaFiles, load the folder and then query the result through the two lookup
 * functions, so reading and searching are tested together. Some tests change a file or the
 * environment between writing and loading. The parameterized cases at the end damage one thing
 * each and compare the error number.
 */
#include "ra/ra_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dos/errors.h"
#include "testdata/fixture.h"

namespace ra {
namespace {

using testdata::BbsFixture;
using testdata::FileAreaRecord;
using testdata::MsgAreaRecord;
using testdata::PathStyle;
using testdata::RaLayout;

// The sizes are spelled out as literals because the loader steps through the files by them: a
// changed constant would shift every record after the first.
TEST(RaData, RecordSizes) {
  EXPECT_EQ(kConfigRaRecordSize, 6331u);
  EXPECT_EQ(kMessagesRaRecordSize, 224u);
  EXPECT_EQ(kFilesRaRecordSize, 168u);
}

// The stored numbers 77, 78, 55 and 56 differ from the positions on purpose, so a loader that used
// them would fail both the lookups by position and the empty results for 77 and 55.
TEST(LoadRaData, PositionalLayoutNumbersAreasByPosition) {
  BbsFixture bbs;
  bbs.SetRaLayout(RaLayout::kPositional);
  bbs.AddMsgAreaRecord({77, "Local", 0, ""});
  // 0x80 is the JAM flag, so this area gets its own path instead of a board number.
  bbs.AddMsgAreaRecord({78, "Jam", 0x80, "/bbs/jam/mail"});
  bbs.AddFileAreaRecord({55, "Files", "/bbs/files/a/"});
  bbs.AddFileAreaRecord({56, "Files", "/bbs/files/b"});
  bbs.WriteRaFiles();
  RaData ra = LoadRaData(bbs.RaDir());
  EXPECT_EQ(RaMsgAreaId(ra, 1), "H001" + bbs.MsgBaseDir());
  EXPECT_EQ(RaMsgAreaId(ra, 2), "J/bbs/jam/mail");
  EXPECT_EQ(RaMsgAreaId(ra, 77), "");
  EXPECT_EQ(RaFileAreaDir(ra, 1), "/bbs/files/a/");
  EXPECT_EQ(RaFileAreaDir(ra, 2), "/bbs/files/b/");
  EXPECT_EQ(RaFileAreaDir(ra, 55), "");
  EXPECT_EQ(ra.fileBaseDir, bbs.FileBaseDir());
  EXPECT_EQ(ra.msgBaseDir, bbs.MsgBaseDir());
}

// Numbers, positions and duplicates are mixed here to show which of them each lookup obeys.
TEST(LoadRaData, NumberedLayoutUsesTheRecordsNumbers) {
  BbsFixture bbs;
  bbs.SetRaLayout(RaLayout::kNumbered);
  bbs.AddMsgAreaRecord({77, "Local", 0, ""});
  bbs.AddMsgAreaRecord({5, "Free", 0, ""});
  bbs.AddMsgAreaRecord({3, "", 0, ""});  // a free slot
  // Shares number 5 with the record at position 2, so a search that took the last match would
  // answer H004 instead of H002.
  bbs.AddMsgAreaRecord({5, "Later", 0, ""});
  bbs.AddFileAreaRecord({55, "Files", "/f/a/"});
  bbs.AddFileAreaRecord({9, "", "/f/unnamed/"});
  bbs.AddFileAreaRecord({55, "Again", "/f/b/"});
  bbs.WriteRaFiles();
  RaData ra = LoadRaData(bbs.RaDir());
  // The Hudson board is the record's position, whatever its number.
  EXPECT_EQ(RaMsgAreaId(ra, 77), "H001" + bbs.MsgBaseDir());
  // Numbers need not ascend: the first record with the number counts.
  EXPECT_EQ(RaMsgAreaId(ra, 5), "H002" + bbs.MsgBaseDir());
  // The free slot is found but has no identifier; the size below shows that it still takes a place
  // in the list.
  EXPECT_EQ(RaMsgAreaId(ra, 3), "");
  EXPECT_EQ(ra.msgAreas.size(), 4u);
  // Position 1 holds number 77, so asking for 1 must not fall back to the position.
  EXPECT_EQ(RaMsgAreaId(ra, 1), "");
  EXPECT_EQ(RaFileAreaDir(ra, 55), "/f/b/");  // the later record wins
  EXPECT_EQ(RaFileAreaDir(ra, 9), "");        // a record without a name is not listed
  EXPECT_EQ(ra.fileAreas.size(), 2u);
}

// None of the 201 records carries the JAM flag, so only the position can make the last one JAM.
// Each number equals its position, which gives the same lookups in either layout.
TEST(LoadRaData, RecordsBeyondTwoHundredAreJam) {
  BbsFixture bbs;
  for (uint16_t n = 1; n <= 201; ++n)
    bbs.AddMsgAreaRecord({n, "Area", 0, "/jam/a" + std::to_string(n)});
  bbs.WriteRaFiles();
  RaData ra = LoadRaData(bbs.RaDir());
  EXPECT_EQ(RaMsgAreaId(ra, 200), "H200" + bbs.MsgBaseDir());
  EXPECT_EQ(RaMsgAreaId(ra, 201), "J/jam/a201");
}

TEST(LoadRaData, PathsWithoutSeparatorsGetOne) {
  BbsFixture bbs;
  // Cuts the final separator off the stored folder, which the loader has to put back.
  bbs.SetFileBasePathText(bbs.FileBaseDir().substr(0, bbs.FileBaseDir().size() - 1));
  bbs.AddFileAreaRecord({1, "NoSlash", "/f/area"});
  // A path written with backslashes gets a backslash, where the one above gets a slash.
  bbs.AddFileAreaRecord({2, "Dos", "C:\\FILES\\AREA"});
  // Without a folder an area could only mean the root, so it stays without one.
  bbs.AddFileAreaRecord({3, "Empty", ""});
  bbs.WriteRaFiles();
  RaData ra = LoadRaData(bbs.RaDir());
  EXPECT_EQ(ra.fileBaseDir, bbs.FileBaseDir());
  EXPECT_EQ(RaFileAreaDir(ra, 1), "/f/area/");
  EXPECT_EQ(RaFileAreaDir(ra, 2), "C:\\FILES\\AREA\\");
  EXPECT_EQ(RaFileAreaDir(ra, 3), "");
  EXPECT_EQ(ra.fileAreas.size(), 3u);
}

// The files are found through the drive mapping, yet the paths stored in them must come back in
// DOS form, not translated to the host's folders.
TEST(LoadRaData, DosPathsThroughTheDriveMapping) {
  BbsFixture bbs(PathStyle::kDos);
  bbs.AddFileArea(12);
  bbs.AddMsgArea(1);
  bbs.WriteRaFiles();
  std::string root = bbs.Root().substr(0, bbs.Root().size() - 1);
  setenv("DOS_DRIVE_C", root.c_str(), 1);
  RaData ra = LoadRaData(bbs.SystemPath("ra"));
  // Removed again so that the mapping does not reach tests that run later in the same process.
  unsetenv("DOS_DRIVE_C");
  EXPECT_EQ(RaFileAreaDir(ra, 12), "C:\\FILES\\12\\");
  EXPECT_EQ(RaMsgAreaId(ra, 1), "H001C:\\RA\\MSGBASE\\");
  EXPECT_EQ(ra.fileBaseDir, "C:\\RA\\FDB\\");
}

TEST(LoadRaData, ATailShorterThanARecordIsPassedOver) {
  BbsFixture bbs;
  bbs.AddFileAreaRecord({1, "One", "/f/one/"});
  bbs.WriteRaFiles();
  {
    // 168 bytes of record plus 100 of filler make 268, too few for a second record.
    std::string bytes = BbsFixture::ReadFile(bbs.RaDir() + "FILES.RA") + std::string(100, 'x');
    FILE* f = std::fopen((bbs.RaDir() + "FILES.RA").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  RaData ra = LoadRaData(bbs.RaDir());
  EXPECT_EQ(ra.fileAreas.size(), 1u);
}

struct FailureCase {
  const char* name;
  const char* removed;  // below the RA folder; "" removes the folder itself
  int code;
};

class LoadRaDataFailure : public testing::TestWithParam<FailureCase> {};

// Each case spoils a freshly written system in one way, so the error number can come only from
// that.
TEST_P(LoadRaDataFailure, StopsWithTheErrorNumber) {
  BbsFixture bbs;
  bbs.WriteRaFiles();
  std::string raDir = bbs.RaDir();
  std::string target = raDir + GetParam().removed;
  if (std::string(GetParam().removed).empty()) {
    // Nothing is deleted here: the load is pointed at a folder name that was not created.
    raDir = bbs.Root() + "noRA";
  } else if (std::string(GetParam().removed) == "short") {
    // Five bytes are far fewer than the 6331 of a CONFIG.RA record, so the file opens but the
    // exact read fails.
    FILE* f = std::fopen((raDir + "CONFIG.RA").c_str(), "wb");
    std::fputs("short", f);
    std::fclose(f);
  } else {
    std::remove(target.c_str());
  }
  try {
    LoadRaData(raDir);
    // Reached only when the load did not throw, which would otherwise pass unnoticed.
    FAIL() << "loaded";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.Code(), GetParam().code);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadRaDataFailure,
                         testing::Values(FailureCase{"NoFolder", "", 3},
                                         FailureCase{"NoConfig", "CONFIG.RA", 2},
                                         FailureCase{"NoMessages", "MESSAGES.RA", 2},
                                         FailureCase{"NoFiles", "FILES.RA", 2},
                                         FailureCase{"ShortConfig", "short", 100}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace ra
