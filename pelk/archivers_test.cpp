#include "pelk/archivers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/scoped_env.h"
#include "dos/test_dir.h"
#include "fidoutil/byte_codec.h"
#include "pelk/arj_arc_listing.h"
#include "pelk/hand_made_lha.h"
#include "pelk/hand_made_zip.h"
#include "pelk/unpack_limit.h"

namespace pelk {
namespace {

using Names = std::vector<std::string>;

Names Listed(const std::string& folder) {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a shell command in the folder; the archives of the tests are made by the real programs.
void Shell(const dos::TestDir& dir, const std::string& command) {
  const std::string line = "cd '" + dir.Path() + "' && " + command + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

// An ARJ archive with one entry of the given type, written by hand; a type above 1 (binary, text)
// is no plain file, 6 is a Unix special file such as a link.
std::string HandMadeArj(const std::string& name, uint8_t type) {
  auto header = [](uint8_t fileType, const std::string& entryName, uint32_t size) {
    fido::ByteWriter basic;
    basic.U8(30);  // first header size
    basic.U8(11);
    basic.U8(1);
    basic.U8(2);  // Unix
    basic.U8(0);
    basic.U8(0);  // stored
    basic.U8(fileType);
    basic.U8(0);
    basic.U32(0);
    basic.U32(size);
    basic.U32(size);
    basic.U32(0);
    basic.U16(0);
    basic.U16(0);  // mode
    basic.U16(0);
    basic.Bytes(entryName);
    basic.U8(0);
    basic.U8(0);  // no comment
    fido::ByteWriter out;
    out.U8(0x60);
    out.U8(0xEA);
    out.U16(static_cast<uint16_t>(basic.Size()));
    out.Bytes(basic.Data());
    out.U32(0);  // CRC, not checked by the listing
    out.U16(0);  // no extended header
    return out.Take();
  };
  return header(2, "x.arj", 0) + header(type, name, 11) + "/etc/passwd" +
         std::string("\x60\xEA\0\0", 4);
}

class ArchiversTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDir("in");
    dir_.Write("src/FILE_ID.DIZ", "Line one\r\n");
    dir_.Write("src/A.TIC", "Area A\r\n");
    dir_.Write("src/B.TIC", "Area B\r\n");
  }
  Unpacked Unpack(const std::string& archive, const std::string& mask = "*.*",
                  int64_t limit = kUnpackFloor) {
    return UnpackArchive(screen_, dir_ / archive, dir_ / "in/", mask, limit);
  }
  dos::TestDir dir_;
  Screen screen_;
};

// Every kind unpacks into the target alone, without folders, the programs' kinds too; only the
// names matching the mask are kept.
TEST_F(ArchiversTest, UnpacksEachKindByItsSignature) {
  Shell(dir_, "cd src && zip -q ../t.zip FILE_ID.DIZ A.TIC B.TIC");
  Shell(dir_, "cd src && arj a -y ../t.arj FILE_ID.DIZ A.TIC B.TIC");
  Shell(dir_, "cd src && arc a ../t.arc FILE_ID.DIZ A.TIC B.TIC");
  // Level-2 headers begin with a two-byte length, not the level-0 one's 25h.
  dir_.Write("t.lzh", HandMadeLha({{"FILE_ID.DIZ", "Line one\r\n"},
                                   {"A.TIC", "Area A\r\n"},
                                   {"B.TIC", "Area B\r\n"}}));
  ASSERT_NE(dir_.Read("t.lzh")[0], '\x25');
  // A stub before a ZIP, as self-extracting archives have.
  dir_.Write("t.exe", "MZ" + std::string(500, '\0') + dir_.Read("t.zip"));
  const std::pair<const char*, ArchiverKind> kinds[] = {{"t.zip", ArchiverKind::kZip},
                                                       {"t.arj", ArchiverKind::kArj},
                                                       {"t.arc", ArchiverKind::kArc},
                                                       {"t.lzh", ArchiverKind::kLha},
                                                       {"t.exe", ArchiverKind::kZip}};
  for (const auto& [archive, kind] : kinds) {
    SCOPED_TRACE(archive);
    EXPECT_EQ(KindOfArchive(dir_ / archive), kind);
    SCOPED_TRACE(archive);
    std::filesystem::remove_all(dir_ / "in");
    dir_.MakeDir("in");
    const Unpacked all = Unpack(archive);
    EXPECT_EQ(all.kind, kind);
    EXPECT_EQ(all.problem, "");
    EXPECT_EQ(Listed(dir_ / "in"), (Names{"A.TIC", "B.TIC", "FILE_ID.DIZ"}));
    EXPECT_EQ(dir_.Read("in/A.TIC"), "Area A\r\n");

    std::filesystem::remove_all(dir_ / "in");
    dir_.MakeDir("in");
    EXPECT_EQ(Unpack(archive, "*.diz").problem, "");
    EXPECT_EQ(Listed(dir_ / "in"), Names{"FILE_ID.DIZ"});
  }
  // The name does not matter, the signature does.
  std::filesystem::rename(dir_ / "t.zip", dir_ / "ALLTICS.001");
  EXPECT_EQ(Unpack("ALLTICS.001").kind, ArchiverKind::kZip);
}

TEST_F(ArchiversTest, WhatIsNoArchiveIsLeftAlone) {
  dir_.Write("empty", "");
  dir_.Write("text", "Area A\r\n");
  dir_.Write("lha", std::string("\x1F-lh0-", 7));  // the start of an LHA header, no more
  dir_.Write("7z", "7z\xBC\xAF\x27\x1C");
  dir_.Write("arj", "\x60 is no ARJ header");
  for (const char* name : {"empty", "text", "lha", "7z", "arj"}) {
    SCOPED_TRACE(name);
    const Unpacked u = Unpack(name);
    EXPECT_FALSE(u.kind.has_value());
    EXPECT_TRUE(u.archiverRan);
    EXPECT_EQ(u.problem, "");
  }
  EXPECT_TRUE(Listed(dir_ / "in").empty());
  EXPECT_THROW(Unpack("missing"), dos::IoError);
}

// An ARJ archive holding a link is not given to the program: it would make the link. Nor is a
// damaged one, whose rest nobody knows.
TEST_F(ArchiversTest, ArchivesWithLinksOrDamageAreNotGivenToThePrograms) {
  dir_.Write("link.arj", HandMadeArj("passwd", 6));
  const Unpacked u = Unpack("link.arj");
  EXPECT_NE(u.problem.find("not a file"), std::string::npos) << u.problem;
  EXPECT_TRUE(u.archiverRan);
  EXPECT_TRUE(Listed(dir_ / "in").empty());

  Shell(dir_, "cd src && arc a ../t.arc FILE_ID.DIZ A.TIC && arj a -y ../t.arj FILE_ID.DIZ A.TIC");
  for (const char* name : {"t.arc", "t.arj"}) {
    SCOPED_TRACE(name);
    const std::string whole = dir_.Read(name);
    dir_.Write(name, whole.substr(0, whole.size() - 12));  // the last header is cut
    const Unpacked cut = Unpack(name);
    EXPECT_NE(cut.problem.find("damaged"), std::string::npos) << cut.problem;
    EXPECT_TRUE(Listed(dir_ / "in").empty());
  }
  // The programs would read a wildcard in the archive's name as a pattern.
  Shell(dir_, "cd src && arj a -y '../t?.arj' A.TIC");
  EXPECT_NE(Unpack("t?.arj").problem.find("wildcard"), std::string::npos);
  EXPECT_TRUE(Listed(dir_ / "in").empty());

  dir_.Write("file.arj", HandMadeArj("passwd", 0));
  const ArchiveListing listing = ListArjEntries([&](int64_t offset, void* buffer, size_t n) {
    const std::string bytes = dir_.Read("file.arj");
    const size_t from = std::min(bytes.size(), static_cast<size_t>(offset));
    const size_t got = std::min(n, bytes.size() - from);
    bytes.copy(static_cast<char*>(buffer), got, from);
    return got;
  });
  EXPECT_EQ(listing.damage, "");
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.entries[0].storedName, "passwd");
  EXPECT_TRUE(listing.entries[0].plainFile);
}

// An archive may unpack to its limit and no more: the programs' kinds are checked by what their
// headers declare before the program runs, and by what it wrote after.
TEST_F(ArchiversTest, NoArchiveUnpacksMoreThanItsLimit) {
  dir_.Write("src/BIG", std::string(5000, 'b'));
  Shell(dir_, "cd src && zip -q ../big.zip BIG A.TIC");
  Shell(dir_, "cd src && arj a -y ../big.arj BIG A.TIC");
  Shell(dir_, "cd src && arc a ../big.arc BIG A.TIC");
  for (const char* archive : {"big.zip", "big.arj", "big.arc"}) {
    SCOPED_TRACE(archive);
    const Unpacked over = Unpack(archive, "*.*", 5007);
    EXPECT_TRUE(over.tooLarge);
    EXPECT_TRUE(over.archiverRan);
    EXPECT_EQ(over.problem, dir_ / archive + " unpacks to more than 5007 bytes");
    std::filesystem::remove_all(dir_ / "in");
    dir_.MakeDir("in");
    const Unpacked within = Unpack(archive, "*.*", 5008);
    EXPECT_FALSE(within.tooLarge);
    EXPECT_EQ(within.problem, "");
    EXPECT_EQ(Listed(dir_ / "in"), (Names{"A.TIC", "BIG"}));
    std::filesystem::remove_all(dir_ / "in");
    dir_.MakeDir("in");
  }
  // A program that writes more than the headers said is caught by what it wrote.
  dos::TestDir bin;
  bin.Write("arj", "#!/bin/sh\n/usr/bin/head -c 9000 /dev/zero > BIG\n");
  chmod((bin / "arj").c_str(), 0755);
  dos::ScopedEnv path("PATH", bin.Path().c_str());
  const Unpacked lied = Unpack("big.arj", "*.*", 5008);
  EXPECT_TRUE(lied.tooLarge);
  EXPECT_TRUE(Listed(dir_ / "in").empty());
}

// Without its program an archive is not unpacked and says so, so that it can wait.
TEST_F(ArchiversTest, AMissingProgramIsReported) {
  Shell(dir_, "cd src && arj a -y ../t.arj A.TIC");
  dos::ScopedEnv path("PATH", (dir_ / "nowhere").c_str());
  const Unpacked u = Unpack("t.arj");
  EXPECT_FALSE(u.archiverRan);
  EXPECT_EQ(u.problem, "arj not found on PATH");
  EXPECT_TRUE(Listed(dir_ / "in").empty());
  EXPECT_EQ(Listed(dir_.Path()), (Names{"in", "src", "t.arj"}));  // no folder left behind
}

TEST_F(ArchiversTest, PacksEachKindAndListsWhatIsIn) {
  dos::TestDir out;
  dir_.Write("src/-rf.TIC", "Area X\r\n");
  const std::string src = dir_ / "src/";
  struct Case {
    ArchiverKind kind;
    const char* name;
  } cases[] = {{ArchiverKind::kZip, "p.zip"}, {ArchiverKind::kLha, "p.lzh"},
               {ArchiverKind::kArj, "p.arj"}, {ArchiverKind::kArc, "p.arc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Packed first = PackArchive(screen_, c.kind, out / c.name, src, {"A.TIC", "-rf.TIC"});
    EXPECT_EQ(first.problem, "");
    EXPECT_EQ(first.names, (Names{"A.TIC", "-rf.TIC"}));
    const Packed second = PackArchive(screen_, c.kind, out / c.name, src, {"B.TIC"});
    EXPECT_EQ(second.problem, "");
    EXPECT_EQ(second.names, Names{"B.TIC"});
    const Unpacked u = UnpackArchive(screen_, out / c.name, dir_ / "in/", "*.TIC", kUnpackFloor);
    EXPECT_EQ(u.problem, "");
    EXPECT_EQ(Listed(dir_ / "in"), (Names{"-rf.TIC", "A.TIC", "B.TIC"}));
    std::filesystem::remove_all(dir_ / "in");
    dir_.MakeDir("in");
  }
}

TEST_F(ArchiversTest, APackerThatFailsOrIsMissingPacksNothing) {
  dos::TestDir bin;
  bin.Write("arj", "#!/bin/sh\nexit 1\n");
  chmod((bin / "arj").c_str(), 0755);
  const std::string src = dir_ / "src/";
  dos::ScopedEnv path("PATH", bin.Path().c_str());
  const Packed failed = PackArchive(screen_, ArchiverKind::kArj, dir_ / "p.arj", src, {"A.TIC"});
  EXPECT_EQ(failed.problem, "arj ended with code 1");
  EXPECT_TRUE(failed.names.empty());
  const Packed missing = PackArchive(screen_, ArchiverKind::kRar, dir_ / "p.rar", src, {"A.TIC"});
  EXPECT_EQ(missing.problem, "rar not found on PATH");
  EXPECT_TRUE(missing.names.empty());
}

}  // namespace
}  // namespace pelk
