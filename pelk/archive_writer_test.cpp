#include "pelk/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/test_dir.h"
#include "pelk/hand_made_lha.h"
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

// What a command writes to standard output.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char block[4096];
    for (size_t got; (got = fread(block, 1, sizeof block, pipe)) > 0;) text.append(block, got);
    pclose(pipe);
  }
  return text;
}

Names Lines(const std::string& text) {
  Names lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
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
TEST(AddToArchive, AFailureChangesNothing) {
  using Adder = std::string (*)(const std::string&, const std::vector<std::string>&);
  const struct {
    const char* kind;
    Adder add;
    std::string damaged;
  } cases[] = {
      {"ZIP", &AddToZip, "PK\x03\x04 and then nothing that makes sense"},
      {"LHA", &AddToLha, HandMadeLha({{"A.TIC", std::string(500, 'a')}}).substr(0, 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    dos::TestDir dir;
    dir.MakeDir("out");
    dir.Write("A.TIC", "A");
    const std::string archive = dir / "out/ALLTICS.005";
    ASSERT_EQ(c.add(archive, {dir / "A.TIC"}), "");
    const std::string before = dir.Read("out/ALLTICS.005");

    const std::string missing = c.add(archive, {dir / "A.TIC", dir / "GONE.TIC"});
    EXPECT_NE(missing.find("GONE.TIC"), std::string::npos) << missing;
    EXPECT_EQ(dir.Read("out/ALLTICS.005"), before);

    dir.Write("out/BAD.005", c.damaged);
    EXPECT_NE(c.add(dir / "out/BAD.005", {dir / "A.TIC"}), "");
    EXPECT_EQ(dir.Read("out/BAD.005"), c.damaged);
    EXPECT_EQ(Folder(dir / "out"), (Names{"ALLTICS.005", "BAD.005"}));

    EXPECT_NE(c.add(dir / "nowhere/ALLTICS.005", {dir / "A.TIC"}), "");
  }
}

// The links' unpackers, as Debian has them: lhasa (`lha`) and libarchive's bsdtar, each listing
// the archive and extracting it into a folder of its own.
struct LhaReader {
  const char* name;
  std::string (*list)(const std::string& archive);  // the names, one a line
  std::string (*extract)(const std::string& archive, const std::string& folder);  // the command
};

const LhaReader kLhaReaders[] = {
    {"lhasa",
     [](const std::string& archive) {
       // "lha l" ends each entry's line with its name; test the CRCs first.
       if (std::system(("lha tq '" + archive + "' >/dev/null 2>&1").c_str()) != 0) return std::string();
       std::string names;
       for (const std::string& line : Lines(Output("lha lq '" + archive + "'"))) {
         names += line.substr(line.rfind(' ') + 1) + "\n";
       }
       return names;
     },
     [](const std::string& archive, const std::string& folder) {
       return "lha xqw='" + folder + "' '" + archive + "'";
     }},
    {"bsdtar",
     [](const std::string& archive) { return Output("bsdtar -tf '" + archive + "' 2>/dev/null"); },
     [](const std::string& archive, const std::string& folder) {
       return "bsdtar -xf '" + archive + "' -C '" + folder + "'";
     }},
};

// Adding to a day's archive keeps its entries, replaces one of the same name (in any case), and
// what comes out of each reader is what went in, byte for byte.
TEST(AddToLha, CreatesThenAddsAndEveryReaderExtractsItWhole) {
  dos::TestDir dir;
  dir.MakeDir("out");
  // A name of 222 characters makes a header of 256 bytes, whose low byte would end the archive.
  const std::string padded = std::string(218, 'p') + ".TIC";
  const std::string big = [] {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7 + i / 251);
    return bytes;
  }();
  dir.Write("A.TIC", "first A");
  dir.Write("B.TIC", big);
  dir.Write(padded, "padded\r\n");
  const std::string archive = dir / "out/ALLTICS.005";
  ASSERT_EQ(AddToLha(archive, {dir / "A.TIC", dir / "B.TIC", dir / padded}), "");
  EXPECT_EQ(Entries(archive), (Names{"A.TIC", "B.TIC", padded}));

  dir.Write("a.tic", "second A");
  dir.Write("E.TIC", "");
  ASSERT_EQ(AddToLha(archive, {dir / "a.tic", dir / "E.TIC"}), "");
  const Names names{"B.TIC", padded, "a.tic", "E.TIC"};
  EXPECT_EQ(Entries(archive), names);
  EXPECT_EQ(Folder(dir / "out"), Names{"ALLTICS.005"});  // no temporary file stays

  for (const LhaReader& reader : kLhaReaders) {
    SCOPED_TRACE(reader.name);
    EXPECT_EQ(Lines(reader.list(archive)), names);
    const std::string folder = dir / reader.name;
    std::filesystem::create_directory(folder);
    ASSERT_EQ(std::system((reader.extract(archive, folder) + " >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(Folder(folder), (Names{"B.TIC", "E.TIC", "a.tic", padded}));
    EXPECT_EQ(dir.Read(std::string(reader.name) + "/a.tic"), "second A");
    EXPECT_EQ(dir.Read(std::string(reader.name) + "/B.TIC"), big);
    EXPECT_EQ(dir.Read(std::string(reader.name) + "/E.TIC"), "");
    EXPECT_EQ(dir.Read(std::string(reader.name) + "/" + padded), "padded\r\n");
  }
}

// An archive made elsewhere keeps its entries, with their times, when we add to it.
TEST(AddToLha, AddsToAnArchiveMadeElsewhere) {
  dos::TestDir dir;
  dir.MakeDir("out");
  dir.Write("out/ALLTICS.001", HandMadeLha({{"OLD.TIC", "old"}, {"X.TIC", "x before"}}));
  dir.Write("X.TIC", "x after");
  ASSERT_EQ(AddToLha(dir / "out/ALLTICS.001", {dir / "X.TIC"}), "");
  const ArchiveListing listing = ListArchive(dir / "out/ALLTICS.001");
  ASSERT_EQ(listing.damage, "");
  EXPECT_EQ(Entries(dir / "out/ALLTICS.001"), (Names{"OLD.TIC", "X.TIC"}));
  dir.MakeDir("back");
  ExtractArchive(dir / "out/ALLTICS.001", dir / "back/", "*.*", kUnpackFloor);
  EXPECT_EQ(dir.Read("back/OLD.TIC"), "old");
  EXPECT_EQ(dir.Read("back/X.TIC"), "x after");
}

}  // namespace
}  // namespace pelk
