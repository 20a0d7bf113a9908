/*
 * Runs ExtractArchive and ListArchive on small archives built inside a temporary folder. The
 * extraction tests compare the returned result with what the folder then holds, so that a stray,
 * half-written or overwritten file shows even when the result looks right. One test makes its
 * archive with the external zip program; the others use the hand-made builders.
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
#include "pelk/unpack_limit.h"
#include "pelk/zip_of_zeros.h"

namespace pelk {
namespace {

using Names = std::vector<std::string>;

// A directory iterator promises no order, hence the sort. It goes by byte value, which puts "-rf"
// before the letters and upper case before lower case. Subfolders are listed too.
Names Listed(const std::string& folder) {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Entries of a link's archive land in the target folder and nowhere else, under their names
// without folders, never over a file there; links, empty names and names with control characters
// are passed over.
TEST(ExtractArchive, HostileNamesLandOnlyInTheTarget) {
  dos::TestDir dir;
  dir.MakeDir("in");
  // Already there before the unpacking, so the entry that ends in keep.txt has to take another
  // name.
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
  // The folder is passed with its final slash because ExtractEntry puts the name straight after
  // it.
  const UnpackResult r = ExtractArchive(dir / "evil.zip", dir / "in/", "*.*", kUnpackFloor);
  EXPECT_EQ(r.damage, "");
  // Names come in archive order here, whereas Listed sorts them. Five of the ten entries get
  // through; the link, the folder, "..", the control character and the 256-byte name do not.
  EXPECT_EQ(r.written, (Names{"x", "pelk-test-x", "c.diz", "-rf", "keep_1.txt"}));
  EXPECT_EQ(Listed(dir / "in"),
            (Names{"-rf", "c.diz", "keep.txt", "keep_1.txt", "pelk-test-x", "x"}));
  EXPECT_EQ(dir.Read("in/x"), "dots");
  EXPECT_EQ(dir.Read("in/keep.txt"), "old");
  EXPECT_EQ(dir.Read("in/keep_1.txt"), "new");
  EXPECT_FALSE(std::filesystem::exists("/etc/pelk-test-x"));
  // This is where "../x" would have landed had its folder part been followed.
  EXPECT_FALSE(dir.Has("x"));
  // Looks at the parent as a whole, so a leftover under any other name would show as well.
  EXPECT_EQ(Listed(dir.Path()), (Names{"evil.zip", "in"}));
}

TEST(ExtractArchive, OnlyNamesMatchingTheMaskInAnyCase) {
  dos::TestDir dir;
  dir.MakeDir("in");
  dir.Write("f.zip",
            HandMadeZip({{"FILE_ID.DIZ", "desc"}, {"prog.exe", "x"}, {"x/more.Diz", "m"}}));
  // The mask is matched after the folder part is gone, so "x/more.Diz" is tested as "more.Diz",
  // and the files keep the case they were stored with.
  const UnpackResult r = ExtractArchive(dir / "f.zip", dir / "in/", "*.diz", kUnpackFloor);
  EXPECT_EQ(r.written, (Names{"FILE_ID.DIZ", "more.Diz"}));
  EXPECT_EQ(Listed(dir / "in"), (Names{"FILE_ID.DIZ", "more.Diz"}));
}

TEST(ExtractArchive, AnArchiveMadeByZip) {
  dos::TestDir dir;
  dir.MakeDir("in");
  // A long run of one letter makes zip deflate the entry, so real decompression is exercised.
  dir.Write("src/A.TIC", std::string(5000, 'a') + "\r\n");
  dir.Write("src/B.TIC", "Area B\r\n");
  const std::string command =
      "cd '" + dir.Path() + "/src' && zip -q -9 ../t.zip A.TIC B.TIC >/dev/null 2>&1";
  // Needs a zip program on the machine; without its archive the checks below would mean nothing,
  // so the test ends here.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const UnpackResult r = ExtractArchive(dir / "t.zip", dir / "in/", "*.*", kUnpackFloor);
  EXPECT_EQ(r.damage, "");
  EXPECT_EQ(dir.Read("in/A.TIC"), std::string(5000, 'a') + "\r\n");
  EXPECT_EQ(dir.Read("in/B.TIC"), "Area B\r\n");
}

// Two entries of one name both come out, the later under a free name.
TEST(ExtractArchive, TwoEntriesOfOneName) {
  dos::TestDir dir;
  dir.MakeDir("in");
  // The names differ in case alone, and still the second counts as taken and becomes t1_1.tic.
  dir.Write("two.zip", HandMadeZip({{"a/T1.TIC", "first"}, {"b/t1.tic", "second"}}));
  const UnpackResult r = ExtractArchive(dir / "two.zip", dir / "in/", "*.*", kUnpackFloor);
  EXPECT_EQ(r.written, (Names{"T1.TIC", "t1_1.tic"}));
  EXPECT_EQ(dir.Read("in/T1.TIC"), "first");
  EXPECT_EQ(dir.Read("in/t1_1.tic"), "second");
}

// A damaged entry leaves no half file, and the damage is named.
TEST(ExtractArchive, DamageStopsWithoutHalfFiles) {
  dos::TestDir dir;
  dir.MakeDir("in");
  std::string zip = HandMadeZip({{"A.TIC", "first"}, {"B.TIC", "second"}});
  // The replacement keeps the length, so sizes and offsets in the archive still agree. The search
  // works because the entry's text stands in the archive uncompressed.
  zip[zip.find("second")] = 'X';  // its CRC no longer fits
  dir.Write("bad.zip", zip);
  const UnpackResult r = ExtractArchive(dir / "bad.zip", dir / "in/", "*.*", kUnpackFloor);
  EXPECT_NE(r.damage, "");
  EXPECT_FALSE(r.tooLarge);
  // Entries finished before the damage are kept and reported; the damaged one is absent from both
  // the list and the folder.
  EXPECT_EQ(r.written, Names{"A.TIC"});
  EXPECT_EQ(Listed(dir / "in"), Names{"A.TIC"});

  dir.Write("noise.zip", "PK this is no archive at all");
  // A file that opens but is no archive reports damage, while one that cannot be opened throws.
  EXPECT_NE(ExtractArchive(dir / "noise.zip", dir / "in/", "*.*", kUnpackFloor).damage, "");
  EXPECT_THROW(ExtractArchive(dir / "missing.zip", dir / "in/", "*.*", kUnpackFloor),
               dos::IoError);
}

// What comes out is counted across the entries: the one that passes the limit is not kept, and
// nothing after it is read.
TEST(ExtractArchive, StopsAtTheLimit) {
  dos::TestDir dir;
  dir.MakeDir("in");
  dir.Write("z.zip", ZipOfZeros("ZEROS", 1 << 20));
  const int64_t zipSize = static_cast<int64_t>(dir.Read("z.zip").size());
  // The archive must be under a hundredth of the 1048576 bytes it unpacks to, at most 10485, so
  // that a limit applied to the archive's own size could not pass this test.
  ASSERT_LT(zipSize * 100, 1 << 20);
  // One byte short: the last block takes the budget to -1, and the whole entry goes.
  const UnpackResult over = ExtractArchive(dir / "z.zip", dir / "in/", "*.*", (1 << 20) - 1);
  EXPECT_TRUE(over.tooLarge);
  EXPECT_EQ(over.damage, "");
  EXPECT_TRUE(over.written.empty());
  EXPECT_TRUE(Listed(dir / "in").empty());
  // With the exact size the budget ends at 0, which is still allowed.
  const UnpackResult exact = ExtractArchive(dir / "z.zip", dir / "in/", "*.*", 1 << 20);
  EXPECT_FALSE(exact.tooLarge);
  EXPECT_EQ(exact.written, Names{"ZEROS"});

  // ZEROS from the step before would otherwise turn up in the listing below.
  std::filesystem::remove_all(dir / "in");
  dir.MakeDir("in");
  dir.Write("three.zip", HandMadeZip({{"A", "1234"}, {"B", "5678"}, {"C", "9"}}));
  // A leaves 6 - 4 = 2, B makes it 2 - 4 = -2 and is dropped, and C is never reached although its
  // single byte would have fitted.
  const UnpackResult second = ExtractArchive(dir / "three.zip", dir / "in/", "*.*", 6);
  EXPECT_TRUE(second.tooLarge);
  EXPECT_EQ(second.written, Names{"A"});
  EXPECT_EQ(Listed(dir / "in"), Names{"A"});
  // Entries the mask passes over do not count.
  const UnpackResult masked = ExtractArchive(dir / "three.zip", dir / "in/", "C", 1);
  // A and B together hold 8 bytes, far over the limit of 1, but C alone is charged and leaves 0.
  EXPECT_FALSE(masked.tooLarge);
  EXPECT_EQ(masked.written, Names{"C"});
}

TEST(ListArchive, NamesAndKinds) {
  dos::TestDir dir;
  dir.Write("l.zip", HandMadeZip({{"a/B.TIC", "b"}, {"lnk", "B.TIC", true}}));
  const ArchiveListing listing = ListArchive(dir / "l.zip");
  // The checks below index both entries, so a wrong count has to end the test here.
  ASSERT_EQ(listing.entries.size(), 2u);
  // A listing keeps the folder part that unpacking would drop.
  EXPECT_EQ(listing.entries[0].storedName, "a/B.TIC");
  EXPECT_TRUE(listing.entries[0].plainFile);
  EXPECT_FALSE(listing.entries[1].plainFile);
}

}  // namespace
}  // namespace pelk
