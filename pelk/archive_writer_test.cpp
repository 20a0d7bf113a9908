#include "pelk/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/test_dir.h"
#include "pelk/archive_reader.h"
#include "pelk/unpack_limit.h"

namespace pelk {
namespace {

using Names = std::vector<std::string>;

Names Entries(const std::string& path) {
  Names names;
  for (const ListedEntry& entry : ListArchive(path).entries) names.push_back(entry.storedName);
  return names;
}

Names Folder(const std::string& path) {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Debian's unzip checks what we write, as the links' unpackers will read it.
bool UnzipAccepts(const std::string& path) {
  return std::system(("unzip -tqq '" + path + "' >/dev/null 2>&1").c_str()) == 0;
}

TEST(AddToZip, CreatesThenAddsKeepingTheOldEntries) {
  dos::TestDir dir;
  dir.MakeDir("out");
  dir.Write("A.TIC", "first A");
  dir.Write("B.TIC", std::string(100000, 'b'));
  const std::string archive = dir / "out/ALLTICS.005";
  ASSERT_EQ(AddToZip(archive, {dir / "A.TIC", dir / "B.TIC"}), "");
  EXPECT_EQ(Entries(archive), (Names{"A.TIC", "B.TIC"}));
  EXPECT_TRUE(UnzipAccepts(archive));

  // A ticket of a name already held replaces that entry, in any case.
  dir.Write("a.tic", "second A");
  dir.Write("C.TIC", "C");
  ASSERT_EQ(AddToZip(archive, {dir / "a.tic", dir / "C.TIC"}), "");
  EXPECT_EQ(Entries(archive), (Names{"B.TIC", "a.tic", "C.TIC"}));
  EXPECT_TRUE(UnzipAccepts(archive));
  dir.MakeDir("back");
  ExtractArchive(archive, dir / "back/", "*.*", kUnpackFloor);
  EXPECT_EQ(dir.Read("back/a.tic"), "second A");
  EXPECT_EQ(dir.Read("back/B.TIC"), std::string(100000, 'b'));
  EXPECT_EQ(Folder(dir / "out"), Names{"ALLTICS.005"});  // no temporary file stays
}

// When anything fails, the archive is as it was and nothing else is left in its folder.
TEST(AddToZip, AFailureChangesNothing) {
  dos::TestDir dir;
  dir.MakeDir("out");
  dir.Write("A.TIC", "A");
  const std::string archive = dir / "out/ALLTICS.005";
  ASSERT_EQ(AddToZip(archive, {dir / "A.TIC"}), "");
  const std::string before = dir.Read("out/ALLTICS.005");

  const std::string missing = AddToZip(archive, {dir / "A.TIC", dir / "GONE.TIC"});
  EXPECT_NE(missing.find("GONE.TIC"), std::string::npos) << missing;
  EXPECT_EQ(dir.Read("out/ALLTICS.005"), before);

  dir.Write("out/BAD.005", "PK\x03\x04 and then nothing that makes sense");
  EXPECT_NE(AddToZip(dir / "out/BAD.005", {dir / "A.TIC"}), "");
  EXPECT_EQ(dir.Read("out/BAD.005"), "PK\x03\x04 and then nothing that makes sense");
  EXPECT_EQ(Folder(dir / "out"), (Names{"ALLTICS.005", "BAD.005"}));

  EXPECT_NE(AddToZip(dir / "nowhere/ALLTICS.005", {dir / "A.TIC"}), "");
}

}  // namespace
}  // namespace pelk
