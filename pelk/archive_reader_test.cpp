/*
 * Unpacks small archives into the "in" folder of a temporary directory and compares the reported
 * names and damage with what is really on disk. The archives are put together by HandMadeZip,
 * where names or bytes must be out of the ordinary, or made by the zip program. Looking at the
 * whole folder as well as at the result also catches temporary files left behind and files landing
 * elsewhere.
 */
#include "pelk/archive_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/test_dir.h"
#include "pelk/hand_made_zip.h"

namespace pelk {
namespace {

using Names = std::vector<std::string>;

// A directory is walked in no particular order, so the names are sorted before they are compared.
Names Listed(const std::string& folder) {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Entries of a link's archive land in the target folder and nowhere else, under their names
// without folders; links, empty names and names with control characters are passed over.
TEST(ExtractArchive, HostileNamesLandOnlyInTheTarget) {
  dos::TestDir dir;
  dir.MakeDir("in");
  dir.Write("in/keep.txt", "old");
  dir.Write("evil.zip", HandMadeZip({{"../x", "dots"},
                                     {"/etc/pelk-test-x", "absolute"},
                                     {"a/b/c.diz", "deep"},
                                     {"-rf", "dash"},
                                     {"link", "/etc/passwd", true},
                                     {"a/", ""},
                                     {"..", "up"},
                                     {"bell\x07.txt", "bell"},
                                     {"c:\\dos\\keep.txt", "new"},
                                     {std::string(256, 'n'), "too long for any folder"}}));
  // Five of the ten entries are left: the link, the folder, "..", the name with a control
  // character and the one of 256 bytes drop out. The result keeps the archive's order, while
  // Listed is sorted.
  const UnpackResult r = ExtractArchive(dir / "evil.zip", dir / "in/", "*.*");
  EXPECT_EQ(r.damage, "");
  EXPECT_EQ(r.written, (Names{"x", "pelk-test-x", "c.diz", "-rf", "keep.txt"}));
  EXPECT_EQ(Listed(dir / "in"), (Names{"-rf", "c.diz", "keep.txt", "pelk-test-x", "x"}));
  EXPECT_EQ(dir.Read("in/x"), "dots");
  EXPECT_EQ(dir.Read("in/keep.txt"), "new");
  EXPECT_FALSE(std::filesystem::exists("/etc/pelk-test-x"));
  EXPECT_FALSE(dir.Has("x"));
  // "../x" would have landed here, one level above the target.
  EXPECT_EQ(Listed(dir.Path()), (Names{"evil.zip", "in"}));
}

TEST(ExtractArchive, OnlyNamesMatchingTheMaskInAnyCase) {
  dos::TestDir dir;
  dir.MakeDir("in");
  dir.Write("f.zip",
            HandMadeZip({{"FILE_ID.DIZ", "desc"}, {"prog.exe", "x"}, {"x/more.Diz", "m"}}));
  const UnpackResult r = ExtractArchive(dir / "f.zip", dir / "in/", "*.diz");
  // The mask ignores case, but the files keep the spelling stored in the archive.
  EXPECT_EQ(r.written, (Names{"FILE_ID.DIZ", "more.Diz"}));
  EXPECT_EQ(Listed(dir / "in"), (Names{"FILE_ID.DIZ", "more.Diz"}));
}

TEST(ExtractArchive, AnArchiveMadeByZip) {
  dos::TestDir dir;
  dir.MakeDir("in");
  // 5000 equal letters are well worth compressing, so this entry goes through real decompression.
  // The test needs a zip program on the machine and stops at the assertion without one.
  dir.Write("src/A.TIC", std::string(5000, 'a') + "\r\n");
  dir.Write("src/B.TIC", "Area B\r\n");
  const std::string command =
      "cd '" + dir.Path() + "/src' && zip -q -9 ../t.zip A.TIC B.TIC >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const UnpackResult r = ExtractArchive(dir / "t.zip", dir / "in/", "*.*");
  EXPECT_EQ(r.damage, "");
  EXPECT_EQ(dir.Read("in/A.TIC"), std::string(5000, 'a') + "\r\n");
  EXPECT_EQ(dir.Read("in/B.TIC"), "Area B\r\n");
}

// A damaged entry leaves no half file where the whole one was, and the damage is named.
TEST(ExtractArchive, DamageStopsWithoutHalfFiles) {
  dos::TestDir dir;
  dir.MakeDir("in");
  dir.Write("in/B.TIC", "before");
  std::string zip = HandMadeZip({{"A.TIC", "first"}, {"B.TIC", "second"}});
  // One letter of the stored data changes and the length stays, so the entry reads through to its
  // end and fails only at the checksum, after its bytes went to the temporary file.
  zip[zip.find("second")] = 'X';  // its CRC no longer fits
  dir.Write("bad.zip", zip);
  const UnpackResult r = ExtractArchive(dir / "bad.zip", dir / "in/", "*.*");
  EXPECT_NE(r.damage, "");
  // A.TIC was complete before the damage came up, so it stays and is reported.
  EXPECT_EQ(r.written, Names{"A.TIC"});
  EXPECT_EQ(Listed(dir / "in"), (Names{"A.TIC", "B.TIC"}));
  EXPECT_EQ(dir.Read("in/B.TIC"), "before");

  dir.Write("noise.zip", "PK this is no archive at all");
  // A file that opens but is no archive is reported as damage; one that cannot be opened throws.
  EXPECT_NE(ExtractArchive(dir / "noise.zip", dir / "in/", "*.*").damage, "");
  EXPECT_THROW(ExtractArchive(dir / "missing.zip", dir / "in/", "*.*"), dos::IoError);
}

TEST(ListArchive, NamesAndKinds) {
  dos::TestDir dir;
  dir.Write("l.zip", HandMadeZip({{"a/B.TIC", "b"}, {"lnk", "B.TIC", true}}));
  const ArchiveListing listing = ListArchive(dir / "l.zip");
  ASSERT_EQ(listing.entries.size(), 2u);
  // Listing keeps the folder part that unpacking drops, and it includes the link, marked as no
  // plain file.
  EXPECT_EQ(listing.entries[0].storedName, "a/B.TIC");
  EXPECT_TRUE(listing.entries[0].plainFile);
  EXPECT_FALSE(listing.entries[1].plainFile);
}

}  // namespace
}  // namespace pelk
