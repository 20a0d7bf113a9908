// End to end: the ticket archives links send, unpacked into the inbound at the start of a run.
#include "pelk/unpack_archives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/fsops.h"
#include "pelk/archive_reader.h"
#include "pelk/hand_made_lha.h"
#include "pelk/hand_made_zip.h"
#include "pelk/unpack_limit.h"
#include "pelk/zip_of_zeros.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using Names = std::vector<std::string>;

std::string TicketText(const std::string& file) {
  return "Area UTILS\r\nFile " + file + "\r\nDesc Greeting\r\nFrom 2:280/2\r\nPw secret\r\n";
}

class UnpackBbs {
 public:
  UnpackBbs() {
    bbs.AddLink("2:280/2", "secret", "Jan Two");
    bbs.AddFileArea(12);
    bbs.AddEcho("UTILS 12");
    for (const char* kind : {"IDX", "HDR", "TXT"}) (void)dos::MakeDir(bbs.FileBaseDir() + kind);
    bbs.WriteAll();
  }
  // Packs the named files of a scratch folder with the shell command ("zip -q", "arj a -y",
  // "arc a") into the inbound under the name, which may need renaming after the archiver.
  void Pack(const std::string& command, const std::string& made, const std::string& name,
            const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string scratch = bbs.Root() + "scratch/";
    std::filesystem::create_directories(scratch);
    std::string names;
    for (const auto& [file, contents] : files) {
      std::ofstream(scratch + file, std::ios::binary) << contents;
      names += " " + file;
    }
    const std::string line = "cd '" + scratch + "' && " + command + " " + made + names +
                             " >/dev/null 2>&1 && mv " + made + " '" + bbs.InboundDir() + name +
                             "'";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
    std::filesystem::remove_all(scratch);
  }
  Names Logged(const std::string& prefix) const {
    Names found;
    for (const std::string& line : bbs.LogLines()) {
      if (line.size() > 16 && line.substr(16).starts_with(prefix)) found.push_back(line.substr(16));
    }
    return found;
  }
  // The "!!" lines but those of a file database made for the first file.
  Names Problems() const {
    Names found;
    for (const std::string& line : Logged("!!")) {
      if (!line.starts_with("!! Created filebase file")) found.push_back(line);
    }
    return found;
  }

  BbsFixture bbs;
};

// Tickets that arrive in ZIP, ARJ and ARC archives are processed in the run that unpacks them.
TEST(UnpackTicketArchivesTest, TicketsFromArchivesAreProcessedInTheSameRun) {
  UnpackBbs b;
  b.Pack("zip -q", "a.zip", "ALLTICS.001", {{"T1.TIC", TicketText("F1.ZIP")}});
  b.Pack("arj a -y", "a.arj", "ALLTICS.002", {{"T2.TIC", TicketText("F2.ZIP")}});
  b.Pack("arc a", "a.arc", "alltics.003", {{"T3.TIC", TicketText("F3.ZIP")}});
  for (const char* file : {"F1.ZIP", "F2.ZIP", "F3.ZIP"}) b.bbs.AddFile(file, "data");
  const testdata::RunResult r = b.bbs.RunPelk();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(b.Logged(">> Unpacking"), (Names{">> Unpacking ALLTICS.001", ">> Unpacking ALLTICS.002",
                                             ">> Unpacking alltics.003"}));
  EXPECT_EQ(b.Logged("   >> Processing"),
            (Names{"   >> Processing F1.ZIP in UTILS", "   >> Processing F2.ZIP in UTILS",
                   "   >> Processing F3.ZIP in UTILS"}));
  EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()), Names{});
  EXPECT_EQ(BbsFixture::List(b.bbs.FileAreaDir(12)), (Names{"F1.ZIP", "F2.ZIP", "F3.ZIP"}));
}

// An inbound as links send it: the ticket in an ALLTICS archive, the file a ZIP with its
// FILE_ID.DIZ. One run files it with that description, and each link's ticket leaves as the link
// wants it: singly, or in the day's archive.
TEST(UnpackTicketArchivesTest, AnInboundAsLinksSendIt) {
  UnpackBbs b;
  const std::string singly = b.bbs.AddLink("2:280/3", "pw3", "Jim Three", "TIC");
  const std::string packed = b.bbs.AddLink("2:280/4", "pw4", "Joe Four", "ZIP");
  b.bbs.AddEcho("FILES 12 @2:280/3 @2:280/4");
  b.bbs.WriteAll();
  b.Pack("zip -q", "a.zip", "ALLTICS.004",
         {{"T1.TIC", "Area FILES\r\nFile FOO.ZIP\r\nDesc Short\r\nFrom 2:280/2\r\nPw secret\r\n"}});
  b.Pack("zip -q", "f.zip", "FOO.ZIP",
         {{"FILE_ID.DIZ", "From the archive\r\n"}, {"FOO.EXE", "MZ"}});
  const testdata::RunResult r = b.bbs.RunPelk();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()), Names{});
  EXPECT_EQ(BbsFixture::List(b.bbs.FileAreaDir(12)), Names{"FOO.ZIP"});
  EXPECT_EQ(BbsFixture::ReadFile(b.bbs.FileBaseDir() + "TXT/FDB12.TXT"),
            std::string("From the archive\r\n") + '\0');
  const Names single = BbsFixture::List(singly);
  ASSERT_EQ(single.size(), 2u);
  EXPECT_EQ(single[0], "FOO.ZIP");
  EXPECT_EQ(BbsFixture::List(packed), (Names{"ALLTICS.005", "FOO.ZIP"}));
  const ArchiveListing inArchive = ListArchive(packed + "ALLTICS.005");
  ASSERT_EQ(inArchive.entries.size(), 1u);
  EXPECT_EQ(inArchive.entries[0].storedName, single[1]);  // the same ticket name for both
  EXPECT_EQ(BbsFixture::List(b.bbs.NetmailDir()).size(), 4u);  // two files, a ticket, an archive
}

// What matches the mask but cannot be unpacked is set aside with its reason, never deleted, and
// no later run takes it up again; an archive whose program is missing waits for a run that has it.
TEST(UnpackTicketArchivesTest, WhatCannotBeUnpackedIsSetAsideUnlessItsProgramIsMissing) {
  UnpackBbs b;
  b.bbs.AddFile("ALLTICS.001", "");
  b.bbs.AddFile("ALLTICS.002", "Area UTILS\r\n");
  b.bbs.AddFile("ALLTICS.003", "7z\xBC\xAF\x27\x1C");
  b.Pack("arj a -y", "a.arj", "ALLTICS.004", {{"T4.TIC", TicketText("F4.ZIP")}});
  b.bbs.AddFile("OTHER.ZIP", HandMadeZip({{"T5.TIC", TicketText("F5.ZIP")}}));
  std::string cut = HandMadeZip({{"T6.TIC", TicketText("F6.ZIP")}, {"T7.TIC", "Area X\r\n"}});
  cut[cut.find("Area X")] = 'a';  // the second entry no longer fits its CRC
  b.bbs.AddFile("ALLTICS.005", cut);
  b.bbs.AddFile("F6.ZIP", "data");
  const Names after = {"ALLTICS.001.BAD", "ALLTICS.002.BAD", "ALLTICS.003.BAD", "ALLTICS.004",
                       "ALLTICS.005.BAD", "OTHER.ZIP"};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const testdata::RunResult r =
        b.bbs.RunPelk({}, {{"PATH", b.bbs.Root() + "no-programs-here"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()), after);
  }
  const Names problems = b.Problems();
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_EQ(Names(problems.begin(), problems.begin() + 3),
            (Names{"!! ALLTICS.001 is no archive pelk can unpack; set aside as ALLTICS.001.BAD",
                   "!! ALLTICS.002 is no archive pelk can unpack; set aside as ALLTICS.002.BAD",
                   "!! ALLTICS.003 is no archive pelk can unpack; set aside as ALLTICS.003.BAD"}));
  const std::string waits = " (ALLTICS.004 waits in the inbound for a run that can unpack it)";
  EXPECT_EQ(problems[3], "!! arj not found on PATH" + waits);
  // What came out of the damaged archive whole is processed; the archive stays for the sysop.
  EXPECT_TRUE(problems[4].starts_with("!! " + b.bbs.InboundDir() + "ALLTICS.005: "))
      << problems[4];
  EXPECT_TRUE(problems[4].ends_with("; set aside as ALLTICS.005.BAD")) << problems[4];
  EXPECT_EQ(BbsFixture::List(b.bbs.FileAreaDir(12)), Names{"F6.ZIP"});
  EXPECT_EQ(problems[5], "!! arj not found on PATH" + waits);  // the second run
}

// An LHA archive with level-2 headers (whose first byte is the low byte of a 16-bit length) is
// an archive like any other.
TEST(UnpackTicketArchivesTest, AnLhaArchiveOfAnyHeaderLevel) {
  UnpackBbs b;
  b.bbs.AddFile("ALLTICS.001", HandMadeLha({{"T1.TIC", TicketText("F1.ZIP")}}));
  b.bbs.AddFile("F1.ZIP", "data");
  const testdata::RunResult r = b.bbs.RunPelk();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(b.Problems(), Names{});
  EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()), Names{});
  EXPECT_EQ(BbsFixture::List(b.bbs.FileAreaDir(12)), Names{"F1.ZIP"});
}

// Nothing an archive holds replaces a file waiting in the inbound: not another link's file, not
// its ticket. The newcomers take free names, logged, and a ticket so renamed is still processed.
// A waiting file of the very same bytes (left by a run stopped after unpacking) is not doubled.
TEST(UnpackTicketArchivesTest, AnArchiveReplacesNoWaitingFile) {
  UnpackBbs b;
  b.bbs.AddFile("OTHER.ZIP", "the waiting file");
  b.bbs.AddFile("T1.TIC", TicketText("OTHER.ZIP"));
  b.bbs.AddFile("THREE.ZIP", "the archive's ticket's file");
  b.bbs.AddFile("SAME.TXT", "the same");
  b.bbs.AddFile("ALLTICS.001", HandMadeZip({{"T1.TIC", TicketText("THREE.ZIP")},
                                            {"OTHER.ZIP", "a newcomer"},
                                            {"same.txt", "the same"}}));
  const testdata::RunResult r = b.bbs.RunPelk();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(b.Problems(),
            (Names{"!! OTHER.ZIP from ALLTICS.001 is taken in the inbound: kept as OTHER_1.ZIP",
                   "!! T1.TIC from ALLTICS.001 is taken in the inbound: kept as T1_1.TIC"}));
  EXPECT_EQ(BbsFixture::List(b.bbs.FileAreaDir(12)), (Names{"OTHER.ZIP", "THREE.ZIP"}));
  EXPECT_EQ(BbsFixture::ReadFile(b.bbs.FileAreaDir(12) + "OTHER.ZIP"), "the waiting file");
  EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()), (Names{"OTHER_1.ZIP", "SAME.TXT"}));
  EXPECT_EQ(BbsFixture::ReadFile(b.bbs.InboundDir() + "OTHER_1.ZIP"), "a newcomer");
}

// An archive that would unpack to more than its limit (here past the 64 MiB any archive may
// have) gives nothing and is set aside, as its FILE_ID.DIZ is passed over in a received file;
// the run goes on with the rest and files the received file once.
TEST(UnpackTicketArchivesTest, ABombIsSetAsideAndTheRunGoesOn) {
  UnpackBbs b;
  const std::string bomb = ZipOfZeros("FILE_ID.DIZ", kUnpackFloor + 1);
  b.bbs.AddFile("ALLTICS.001", bomb);
  b.bbs.AddFile("ALLTICS.002", HandMadeZip({{"T2.TIC", TicketText("BOMB.ZIP")}}));
  b.bbs.AddFile("BOMB.ZIP", bomb);
  const testdata::RunResult r = b.bbs.RunPelk();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string over =
      " unpacks to more than " + std::to_string(kUnpackFloor) + " bytes";
  EXPECT_EQ(b.Problems(),
            (Names{"!! " + b.bbs.InboundDir() + "ALLTICS.001" + over +
                       "; set aside as ALLTICS.001.BAD",
                   "!! " + b.bbs.InboundDir() + "BOMB.ZIP" + over +
                       " (BOMB.ZIP keeps the ticket's description)"}));
  EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()), Names{"ALLTICS.001.BAD"});
  EXPECT_EQ(BbsFixture::List(b.bbs.FileAreaDir(12)), Names{"BOMB.ZIP"});
  EXPECT_EQ(BbsFixture::ReadFile(b.bbs.FileBaseDir() + "TXT/FDB12.TXT"),
            std::string("Greeting\r\n") + '\0');
}

// A hostile archive puts its files into the inbound and nowhere else, and makes no links.
TEST(UnpackTicketArchivesTest, AHostileArchiveStaysInTheInbound) {
  UnpackBbs b;
  Names before = BbsFixture::List(b.bbs.Root());
  before.push_back("PELK.LCK");
  before.push_back("PELK.LOG");
  std::sort(before.begin(), before.end());
  b.bbs.AddFile("ALLTICS.001", HandMadeZip({{"../x", "up"},
                                            {"/etc/pelk-hostile-x", "root"},
                                            {"a/b/c.diz", "deep"},
                                            {"-rf", "dash"},
                                            {"PELK.CFG", "!LINK", true},
                                            {"../ra/CONFIG.RA", "gone"}}));
  const testdata::RunResult r = b.bbs.RunPelk();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(BbsFixture::List(b.bbs.InboundDir()),
            (Names{"-rf", "CONFIG.RA", "c.diz", "pelk-hostile-x", "x"}));
  EXPECT_EQ(BbsFixture::List(b.bbs.Root()), before);
  EXPECT_FALSE(std::filesystem::exists("/etc/pelk-hostile-x"));
  EXPECT_NE(BbsFixture::ReadFile(b.bbs.RaDir() + "CONFIG.RA"), "gone");
}

}  // namespace
}  // namespace pelk
