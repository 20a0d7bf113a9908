/*
 * Checks mask matching on a table of name and mask pairs, and directory searches on a small folder
 * that holds mixed-case names, a hidden file, a read-only file and a subfolder. SetUp builds that
 * folder before each search test, so the expected lists and counts follow from its six entries.
 * Names reduces a result to its names, which lets one comparison cover both the selection and the
 * order.
 */
#include "dos/find.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dos/errors.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

// Both texts are split at their last ".": "a.tar.gz" is "a.tar" and "gz", so "*.gz" matches and
// "*.tar" does not. A name without a "." has an empty extension, which "*" and an empty mask part
// both accept.
TEST(MatchMask, MatchesNameAndExtensionSeparately) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"FILE.TIC", "*.TIC", true},
      {"file.tic", "*.TIC", true},
      {"FILE.TICX", "*.TIC", false},
      {"FILE.TI", "*.TIC", false},
      {"README", "*.*", true},
      {"a.tar.gz", "*.*", true},
      {".hidden", "*.*", true},
      {"a.tar.gz", "*.gz", true},
      {"a.tar.gz", "*.tar", false},
      {"a.tar.gz", "A.TAR.*", true},
      {"ALLTICS.ZIP", "ALLTICS.*", true},
      {"ALLTICS", "ALLTICS.*", true},
      {"ALLTICS1.ZIP", "ALLTICS.*", false},
      {"FILE1.TXT", "FILE?.TXT", true},
      {"FILE.TXT", "FILE?.TXT", true},  // "?" also takes the blank at the end of a name
      {"FILE12.TXT", "FILE?.TXT", false},
      {"AB", "A?B", false},
      {"A1B.TXT", "A?B.*", true},
      {"X.A", "*.??", true},
      {"X.ABC", "*.??", false},
      {"README", "README", true},
      {"README.TXT", "README", false},
      {"anything.at.all", "*", true},
      {"FILES.BBS", "F*S.BBS", true},
      {"FILEX.BBS", "F*S.BBS", false},
      {"NOEXT", "*.", true},
      {"EXT.X", "*.", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchMask(c.name, c.mask), c.matches) << c.name << " against " << c.mask;
  }
}

// The folder of a small inbound, built once per test.
class FindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("in/b.TIC", "bb");
    dir_.Write("in/A.tic", "a");
    dir_.Write("in/c.txt", "ccc");
    dir_.Write("in/.hidden.tic", "");
    dir_.Write("in/ro.tic", "");
    // Without the owner's write bit the file is listed with kAttrReadOnly. A failed chmod ends the
    // test here, before its attribute check could mislead.
    ASSERT_EQ(chmod((dir_ / "in/ro.tic").c_str(), 0444), 0);
    dir_.MakeDir("in/SUB.TIC");
  }
  std::vector<std::string> Names(const std::vector<FindEntry>& entries) {
    std::vector<std::string> names;
    for (const FindEntry& entry : entries) names.push_back(entry.name);
    return names;
  }
  TestDir dir_;
};

TEST_F(FindFilesTest, ListsRegularFilesSortedByUpperCasedName) {
  std::vector<FindEntry> entries;
  // Backslashes and the upper-case "IN" must still lead to the folder "in". The mask also fits
  // ".hidden.tic" and "SUB.TIC", which attributes 0 keeps out.
  ASSERT_EQ(FindFiles(dir_.Path() + "\\IN\\*.TIC", 0, entries).Code(), kOk);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"A.tic", "b.TIC", "ro.tic"}));
  EXPECT_EQ(entries[0].attributes, kAttrArchive);
  EXPECT_EQ(entries[0].size, 1);
  EXPECT_EQ(entries[1].size, 2);
  EXPECT_NE(entries[0].packedTime, 0u);
  EXPECT_EQ(entries[2].attributes, kAttrArchive | kAttrReadOnly);
}

TEST_F(FindFilesTest, HiddenFilesAndDirectoriesOnlyWhenAsked) {
  std::vector<FindEntry> entries;
  ASSERT_EQ(FindFiles(dir_ / "in/*.*", kAttrHidden | kAttrDirectory, entries).Code(), kOk);
  // Upper-cased keys decide the order: "." sorts before the letters, and "RO.TIC" before
  // "SUB.TIC".
  EXPECT_EQ(Names(entries), (std::vector<std::string>{".hidden.tic", "A.tic", "b.TIC", "c.txt",
                                                      "ro.tic", "SUB.TIC"}));
  EXPECT_EQ(entries[0].attributes, kAttrArchive | kAttrHidden);
  EXPECT_EQ(entries[5].attributes, kAttrDirectory);

  ASSERT_EQ(FindFiles(dir_ / "in/*.*", kAttrDirectory, entries).Code(), kOk);
  // Six entries less ".hidden.tic"; the next search loses "SUB.TIC" instead.
  EXPECT_EQ(entries.size(), 5u);
  ASSERT_EQ(FindFiles(dir_ / "in/*.*", kAttrHidden, entries).Code(), kOk);
  EXPECT_EQ(entries.size(), 5u);
}

TEST_F(FindFilesTest, NothingMatchingAndMissingDirectory) {
  std::vector<FindEntry> entries;
  EXPECT_EQ(FindFiles(dir_ / "in/*.ZIP", 0, entries).Code(), kFileNotFound);
  EXPECT_TRUE(entries.empty());
  const Status missing = FindFiles(dir_ / "out/*.*", 0, entries);
  EXPECT_EQ(missing.Message(), "search " + (dir_ / "out/*.*") + ": error 3 (path not found)");
  EXPECT_EQ(FindFiles(dir_ / "in/c.txt/*.*", 0, entries).Code(), kPathNotFound);
  // A separator at the end searches the whole directory.
  ASSERT_EQ(FindFiles(dir_ / "IN/", 0, entries).Code(), kOk);
  // A.tic, b.TIC, c.txt and ro.tic.
  EXPECT_EQ(entries.size(), 4u);
}

}  // namespace
}  // namespace dos
