/*
 * Runs FileBase on real files in a test folder and compares the bytes it leaves in the HDR, IDX
 * and TXT files. The expected records are built here by offset rather than with the encoders, so a
 * mistake in the layout cannot cancel itself out. WriteBytes plays the part of another program
 * changing the files between imports, RecordingObserver keeps what the writer announced, and
 * CountedFiles counts opens and closes. A fixed clock, set before each test, makes the import time
 * predictable.
 */
#include "ra/file_base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/os_calls.h"
#include "ra/file_base_record.h"
#include "testdata/fixture.h"

namespace ra {
namespace {

using testdata::BbsFixture;

// 2026-03-05 09:05:06 packed: the clock's odd second rounds down.
constexpr uint32_t kImportTime =
    (46u << 25) | (3u << 21) | (5u << 16) | (9u << 11) | (5u << 5) | (6u / 2);

// Lowest byte first, whatever the byte order of the machine: 194 becomes C2 00 00 00.
void PutU32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// A length byte, then the characters. As many bytes are replaced as put in, so the record keeps
// its size and the rest of the field stays zero.
void PutText(std::string& bytes, size_t at, const std::string& text) {
  bytes[at] = static_cast<char>(text.size());
  bytes.replace(at + 1, text.size(), text);
}

// The records as the database layout gives them, built by offset.
std::string ExpectedHeader(const std::string& name, uint32_t size, uint32_t crc,
                           const std::string& tag, uint32_t descOffset) {
  // Every byte not set below is expected to be zero, which also covers the fields the writer
  // leaves empty.
  std::string r(194, '\0');
  PutText(r, 0, name);
  PutU32(r, 13, size);
  PutU32(r, 17, crc);
  PutText(r, 21, tag);
  PutU32(r, 57, kImportTime);
  PutU32(r, 61, kImportTime);
  PutU32(r, 65, kImportTime);
  PutU32(r, 170, descOffset);
  return r;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  dos::File file;
  ASSERT_EQ(file.Create(path).Code(), 0);
  ASSERT_EQ(file.Write(bytes.data(), bytes.size()).Code(), 0);
}

std::string ExpectedIndex(const std::string& name, uint32_t descOffset) {
  std::string r(41, '\0');
  PutText(r, 0, name);
  PutU32(r, 13, kImportTime);
  PutU32(r, 37, descOffset);
  return r;
}

// What the writer told, one line per event.
class RecordingObserver : public FileBaseObserver {
 public:
  void CreatedAreaFile(const std::string& path) override { events.push_back("created " + path); }
  void ReplacingEntry(const std::string& oldName) override {
    events.push_back("replacing " + oldName);
  }
  std::vector<std::string> events;
};

class FileBaseTest : public ::testing::Test {
 protected:
  // The clock must be set before the first import, or the times would not equal kImportTime. Only
  // the three folders are made, since FileBase creates the files in them but not the folders.
  void SetUp() override {
    setenv("FIDO_CLOCK", BbsFixture::kDefaultClock, 1);
    for (const char* kind : {"IDX", "HDR", "TXT"}) {
      ASSERT_EQ(dos::MakeDir(bbs_.FileBaseDir() + kind).Code(), 0);
    }
  }
  // Keeps the fixed clock from reaching tests that run later in the same process.
  void TearDown() override { unsetenv("FIDO_CLOCK"); }

  void Add(const std::string& name, uint32_t size = 1000,
           const std::vector<std::string>& lines = {"A file"}, const std::string& tag = "UTILS",
           uint32_t crc = 0x1a2b3c4d, uint16_t area = 12) {
    fileBase_.AddToFileBase(bbs_.FileBaseDir(), area, name, size, tag, crc, lines);
  }
  std::string Header(uint16_t area = 12) const {
    return BbsFixture::ReadFile(bbs_.FileBaseDir() + "HDR/FDB" + std::to_string(area) + ".HDR");
  }
  std::string Index(uint16_t area = 12) const {
    return BbsFixture::ReadFile(bbs_.FileBaseDir() + "IDX/FDB" + std::to_string(area) + ".IDX");
  }
  std::string Text(uint16_t area = 12) const {
    return BbsFixture::ReadFile(bbs_.FileBaseDir() + "TXT/FDB" + std::to_string(area) + ".TXT");
  }
  const std::vector<std::string>& Events() const { return observer_.events; }

  BbsFixture bbs_;
  // Declared before fileBase_, which holds a pointer to it: members are destroyed in reverse
  // order, so the observer outlives its user.
  RecordingObserver observer_;
  FileBase fileBase_{&observer_};
};

// The plain numbers are deliberate, as the sizes belong to a format on disk. Encoding empty
// entries also shows that the field widths add up to them.
TEST_F(FileBaseTest, RecordSizesArePinned) {
  EXPECT_EQ(kFdbHeaderRecordSize, 194u);
  EXPECT_EQ(kFdbIndexRecordSize, 41u);
  EXPECT_EQ(EncodeHeaderRecord({}).size(), kFdbHeaderRecordSize);
  EXPECT_EQ(EncodeIndexRecord({}).size(), kFdbIndexRecordSize);
}

TEST_F(FileBaseTest, FirstImportCreatesTheThreeFilesAndWritesRecordZero) {
  Add("FOO.ZIP", 123456, {"Line one", "Line two"});
  const std::string dir = bbs_.FileBaseDir();
  EXPECT_EQ(Events(), (std::vector<std::string>{"created " + dir + "IDX/FDB12.IDX",
                                                 "created " + dir + "HDR/FDB12.HDR",
                                                 "created " + dir + "TXT/FDB12.TXT"}));
  EXPECT_EQ(Header(), ExpectedHeader("FOO.ZIP", 123456, 0x1a2b3c4d, "UTILS", 0));
  EXPECT_EQ(Index(), ExpectedIndex("FOO.ZIP", 0));
  // Two lines of 8 characters with CR LF make 20 bytes, and the closing NUL makes 21.
  EXPECT_EQ(Text(), std::string("Line one\r\nLine two\r\n\0", 21));
}

// The first description takes 8 + 2 + 1 = 11 bytes, so BAR.ZIP's begins at 11. It has no lines and
// is a single NUL, which puts BAZ.ZIP's at 12.
TEST_F(FileBaseTest, DescriptionsAreAppendedAndBothRecordsPointAtTheirs) {
  Add("FOO.ZIP", 1, {"Line one"});
  Add("BAR.ZIP", 2, {});
  Add("BAZ.ZIP", 3, {"x"});
  EXPECT_EQ(Text(), std::string("Line one\r\n\0\0x\r\n\0", 16));
  EXPECT_EQ(Header().substr(194, 194), ExpectedHeader("BAR.ZIP", 2, 0x1a2b3c4d, "UTILS", 11));
  EXPECT_EQ(Header().substr(388, 194), ExpectedHeader("BAZ.ZIP", 3, 0x1a2b3c4d, "UTILS", 12));
  EXPECT_EQ(Index(), ExpectedIndex("FOO.ZIP", 0) + ExpectedIndex("BAR.ZIP", 11) +
                         ExpectedIndex("BAZ.ZIP", 12));
  EXPECT_EQ(Events().size(), 3u);  // only the three files created
}

TEST_F(FileBaseTest, AnEntryOfTheSameNameInAnyCaseIsWrittenOver) {
  Add("README.TXT", 10, {"old"});
  Add("OTHER.ZIP", 20);
  Add("readme.txt", 30, {"new"});
  EXPECT_EQ(Header().size(), 2 * 194u);
  // Record 0 is kept but takes the new spelling and points at 15, past the 6 bytes of the old
  // description and the 9 of OTHER.ZIP's.
  EXPECT_EQ(Header().substr(0, 194), ExpectedHeader("readme.txt", 30, 0x1a2b3c4d, "UTILS", 15));
  EXPECT_EQ(Index().substr(0, 41), ExpectedIndex("readme.txt", 15));
  EXPECT_EQ(Text(), std::string("old\r\n\0A file\r\n\0new\r\n\0", 21));  // the old one stays
  EXPECT_EQ(Events().back(), "replacing README.TXT");
}

// Records another program left: two of one name, and an empty slot in front in the header.
TEST_F(FileBaseTest, TheFirstOfTwoEqualNamesIsReplacedAndEmptyHeaderSlotsAreSkipped) {
  // This import is there to create the files and 9 bytes of text, which is why the replaced entry
  // points at 9. Its header and index records are written over just below.
  Add("KEEP.ZIP");
  FileBaseEntry dup;
  dup.fileName = "DUP.ZIP";
  // The header gets a free slot in front and the index does not, so the first DUP.ZIP is record 1
  // in one file and record 0 in the other. Each file has to be searched for itself; one shared
  // position would hit the wrong record.
  std::string header = EncodeHeaderRecord({}) + EncodeHeaderRecord(dup) + EncodeHeaderRecord(dup);
  std::string index = EncodeIndexRecord(dup) + EncodeIndexRecord(dup);
  WriteBytes(bbs_.FileBaseDir() + "HDR/FDB12.HDR", header);
  WriteBytes(bbs_.FileBaseDir() + "IDX/FDB12.IDX", index);
  Add("dup.zip", 5, {});
  const std::string after = Header();
  ASSERT_EQ(after.size(), 3 * 194u);
  EXPECT_EQ(RecordName(after.substr(0, 194)), "");
  EXPECT_EQ(after.substr(194, 194), ExpectedHeader("dup.zip", 5, 0x1a2b3c4d, "UTILS", 9));
  EXPECT_EQ(RecordName(after.substr(388, 194)), "DUP.ZIP");
  EXPECT_EQ(Index().substr(0, 41), ExpectedIndex("dup.zip", 9));
  EXPECT_EQ(RecordName(Index().substr(41, 41)), "DUP.ZIP");
}

TEST_F(FileBaseTest, AnAreaTagIsCutTo35Characters) {
  const std::string tag36 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  Add("FOO.ZIP", 1, {}, tag36);
  // The length byte 0x23 is 35, and the field ends there, just before the import time at 57.
  EXPECT_EQ(Header().substr(21, 36), std::string(1, '\x23') + tag36.substr(0, 35));
}

// The names kept from one import to the next must not hide what another program did meanwhile.
TEST_F(FileBaseTest, ChangesMadeByOthersBetweenImportsAreSeen) {
  Add("ONE.ZIP");
  FileBaseEntry two;
  two.fileName = "TWO.ZIP";
  // Appended by another program: found and replaced, not recorded twice.
  WriteBytes(bbs_.FileBaseDir() + "HDR/FDB12.HDR", Header() + EncodeHeaderRecord(two));
  WriteBytes(bbs_.FileBaseDir() + "IDX/FDB12.IDX", Index() + EncodeIndexRecord(two));
  // Had the names from the first import been trusted, TWO.ZIP would seem new and a third record
  // would follow.
  Add("two.zip", 7);
  EXPECT_EQ(Header().size(), 2 * 194u);
  EXPECT_EQ(RecordName(Header().substr(194)), "two.zip");
  // Record 0 renamed in place, size unchanged: ONE.ZIP is no longer there and is appended.
  FileBaseEntry renamed;
  renamed.fileName = "GONE.ZIP";
  WriteBytes(bbs_.FileBaseDir() + "HDR/FDB12.HDR",
             EncodeHeaderRecord(renamed) + Header().substr(194));
  WriteBytes(bbs_.FileBaseDir() + "IDX/FDB12.IDX", EncodeIndexRecord(renamed) + Index().substr(41));
  // The reverse case: the remembered names would still place ONE.ZIP at record 0, and writing
  // there would destroy GONE.ZIP.
  Add("ONE.ZIP");
  EXPECT_EQ(Header().size(), 3 * 194u);
  EXPECT_EQ(RecordName(Header()), "GONE.ZIP");
  EXPECT_EQ(RecordName(Header().substr(388)), "ONE.ZIP");
  EXPECT_EQ(RecordName(Index().substr(82)), "ONE.ZIP");
}

// The 50 stray bytes make the file 244 long, which holds one whole record, so the next goes to 194
// and covers them. Appending at the end of the file would put every later record out of step.
TEST_F(FileBaseTest, APartialRecordAtTheEndIsWrittenOverByTheNextOne) {
  Add("ONE.ZIP");
  WriteBytes(bbs_.FileBaseDir() + "HDR/FDB12.HDR", Header() + std::string(50, 'x'));
  Add("TWO.ZIP");
  ASSERT_EQ(Header().size(), 2 * 194u);
  EXPECT_EQ(RecordName(Header().substr(194)), "TWO.ZIP");
}

// Taken as patterns, both new names would match FOO.ZIP and replace it; three records show that
// they were compared as plain text.
TEST_F(FileBaseTest, WildcardsInANewNameMatchOnlyThemselves) {
  Add("FOO.ZIP");
  Add("*");
  Add("FO?.ZIP");
  ASSERT_EQ(Header().size(), 3 * 194u);
  EXPECT_EQ(RecordName(Header()), "FOO.ZIP");
}

// Opens and closes of files, counted through the OS-call table.
struct FileCounts {
  int opens = 0;
  int closes = 0;
};
// The hooks below capture nothing, so the counts and the real calls have to be reachable as
// globals.
FileCounts counts;
const dos::OsCalls* realCalls = nullptr;

class CountedFiles {
 public:
  CountedFiles() {
    // The previous table is kept before the hooks go in, because they pass every call on to it.
    // The counts start from zero with each new object.
    realCalls = &calls_.Previous();
    counts = {};
    calls_.Calls().open = [](const char* path, int flags, mode_t mode) {
      ++counts.opens;
      return realCalls->open(path, flags, mode);
    };
    calls_.Calls().close = [](int fd) {
      ++counts.closes;
      return realCalls->close(fd);
    };
  }

 private:
  dos::ScopedOsCalls calls_;
};

// The import before the counted block opens the files, so the ten that follow need no open or
// close at all.
TEST_F(FileBaseTest, AreaFilesStayOpenAcrossImportsUpToABoundOfAreas) {
  Add("FIRST.ZIP");
  {
    CountedFiles counted;
    for (int i = 0; i < 10; ++i) Add("FILE" + std::to_string(i) + ".ZIP");
    EXPECT_EQ(counts.opens, 0);
    EXPECT_EQ(counts.closes, 0);
  }
  EXPECT_EQ(Header().size(), 11 * 194u);

  // Cycling through more areas than stay open: the area used longest ago is closed for each
  // one opened, so no more than the bound stay open.
  constexpr uint16_t kAreas = FileBase::kOpenAreas + 4;
  auto round = [&](const std::string& name) {
    for (uint16_t area = 101; area <= 100 + kAreas; ++area) {
      Add(name, 1, {"x"}, "UTILS", 0, area);
    }
  };
  // An uncounted first round creates the files and fills the set of open areas, so that in the
  // second each open has to be paid for with a close.
  round("R0.ZIP");
  CountedFiles counted;
  round("R1.ZIP");
  // Going round in a fixed order is the worst case: the area needed next is one that was closed
  // earlier, so every import opens all three of its files again.
  EXPECT_EQ(counts.opens, 3 * kAreas);
  EXPECT_EQ(counts.closes, counts.opens);
  for (uint16_t area = 101; area <= 100 + kAreas; ++area) {
    SCOPED_TRACE(area);
    ASSERT_EQ(Header(area).size(), 2 * 194u);
    // R0.ZIP still comes first in every area, so files opened again are added to and not started
    // afresh.
    EXPECT_EQ(RecordName(Header(area)), "R0.ZIP");
    EXPECT_EQ(RecordName(Index(area).substr(41)), "R1.ZIP");
    EXPECT_EQ(Text(area), std::string("x\r\n\0x\r\n\0", 8));
  }
}

// A program that packs the database writes new files and renames them over the old ones, or
// removes one; the records that follow must land in the files under the names.
TEST_F(FileBaseTest, AFileReplacedOrRemovedByAnotherProgramIsOpenedAgainByName) {
  // Uses its own writer with a zero duration, unlike fileBase_, because the imports below follow
  // each change at once.
  FileBase fileBase(&observer_, std::chrono::steady_clock::duration::zero());
  const std::string dir = bbs_.FileBaseDir();
  auto add = [&](const std::string& name) {
    fileBase.AddToFileBase(dir, 12, name, 1, "UTILS", 0, {"d"});
  };
  add("ONE.ZIP");
  add("TWO.ZIP");
  FileBaseEntry packed;
  packed.fileName = "TWO.ZIP";
  WriteBytes(dir + "HDR/new.hdr", EncodeHeaderRecord(packed));
  WriteBytes(dir + "IDX/new.idx", EncodeIndexRecord(packed));
  // Renaming puts a different file under the name, while a handle opened earlier still refers to
  // the old one. Records written through such a handle would not be seen under the name.
  ASSERT_EQ(dos::Replace(dir + "HDR/new.hdr", dir + "HDR/FDB12.HDR").Code(), 0);
  ASSERT_EQ(dos::Replace(dir + "IDX/new.idx", dir + "IDX/FDB12.IDX").Code(), 0);
  // TWO.ZIP was record 1 before packing and is record 0 now, so its old position must not be used
  // either. THREE.ZIP was dropped by the packing and is appended.
  add("two.zip");
  add("THREE.ZIP");
  ASSERT_EQ(Header().size(), 2 * 194u);
  EXPECT_EQ(RecordName(Header()), "two.zip");
  EXPECT_EQ(RecordName(Header().substr(194)), "THREE.ZIP");
  EXPECT_EQ(RecordName(Index().substr(41)), "THREE.ZIP");
  // Appending THREE.ZIP raised no event, so the replacement is still the last one.
  EXPECT_EQ(Events().back(), "replacing TWO.ZIP");

  // Only the text file goes. It is created again and starts with FOUR.ZIP's description, while the
  // header keeps its records and gains a third.
  ASSERT_EQ(dos::Delete(dir + "TXT/FDB12.TXT").Code(), 0);
  add("FOUR.ZIP");
  EXPECT_EQ(Events().back(), "created " + dir + "TXT/FDB12.TXT");
  EXPECT_EQ(Text(), std::string("d\r\n\0", 4));
  EXPECT_EQ(Header().size(), 3 * 194u);
}

// The error names the IDX file because that is the first of the three to be opened, and the
// missing folder is not created on the way.
TEST_F(FileBaseTest, AMissingFolderIsPathNotFound) {
  try {
    fileBase_.AddToFileBase(bbs_.HostPath("nowhere/"), 12, "FOO.ZIP", 1, "UTILS", 0, {});
    FAIL() << "no error";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.Code(), dos::kPathNotFound);
    EXPECT_EQ(e.Path(), bbs_.HostPath("nowhere/") + "IDX/FDB12.IDX");
  }
}

}  // namespace
}  // namespace ra
