/*
 * Checks what the reader makes of each kind of line in the configuration, and what the lookups
 * then find in the result. Most tests pass a short text through Parse, which reads from memory,
 * and compare fields of the Configuration that comes back. The table cases pair a text with a
 * function that checks it, so a new rule needs only one more entry. One test goes through a real
 * path, to see the errors of opening a file. The problems themselves are not looked at here.
 */
#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/errors.h"

namespace config {
namespace {

// No problem list is passed, so mistakes are dropped without a word and a case may hold faulty
// lines, or no !ADDRESS at all. Paths stay as written, since only LoadConfiguration puts the
// folder before them.
Configuration Parse(const std::string& text) {
  dos::TextReader reader;
  reader.OpenBytes(text);
  return ReadConfiguration(reader);
}

// Compares addresses as text, which reads better in a failure. A zone or point of zero is left
// out: zeros throughout give "0/0", and 3:4/5.6 shows its point.
std::string Addr(const fido::FidoAddress& a) { return fido::AddrToText(a); }

// The check is a function, as each case looks at other fields; the name becomes part of the test's
// name and must be unique.
struct ConfigCase {
  const char* name;
  std::string text;
  std::function<void(const Configuration&)> check;
};

class LoadConfigurationCase : public testing::TestWithParam<ConfigCase> {};

TEST_P(LoadConfigurationCase, Reads) { GetParam().check(Parse(GetParam().text)); }

// The address supplies what later ones leave out, so "280/2" in a case reads as 2:280/2. The
// inbound has no closing separator on purpose: the reader has to add it.
const std::string kHead = "/bbs/in\r\n!ADDRESS 2:280/1\r\n";

// Each entry is one rule of the format. Those about switches, kills and areas mostly hold a near
// miss next to the right form, as the exact spelling decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadConfigurationCase,
    testing::Values(
        ConfigCase{"Defaults", "/bbs/in\r\n",
                   [](const Configuration& c) {
                     // The separator added is of the kind the path already uses, here a slash.
                     EXPECT_EQ(c.main.inboundDir, "/bbs/in/");
                     EXPECT_TRUE(c.main.useDiz);
                     EXPECT_TRUE(c.main.longDescriptions);
                     EXPECT_FALSE(c.main.checkCrc);
                     EXPECT_FALSE(c.main.verifyCopy);
                     EXPECT_FALSE(c.main.killOrphans);
                     EXPECT_FALSE(c.main.killUnknown);
                     EXPECT_TRUE(c.main.secure);
                     EXPECT_EQ(c.main.allticsMask, "ALLTICS.*");
                     EXPECT_EQ(c.main.reportArea, 0);
                     // Without an !ADDRESS line the address stays at zeros. The reader reports
                     // that as a problem but still returns the configuration.
                     EXPECT_EQ(Addr(c.main.mainAddress), "0/0");
                     EXPECT_FALSE(c.main.uplink.present);
                   }},
        ConfigCase{"InboundIsTheFirstLineNotSkippedTakenWhole",
                   "; comment\r\n\r\n;another\r\n C:\\FD\\IN \r\n!CRC ON\r\n",
                   [](const Configuration& c) {
                     // The inbound is not stripped, so the separator lands after the closing
                     // blank: " C:\FD\IN " becomes " C:\FD\IN \".
                     EXPECT_EQ(c.main.inboundDir, " C:\\FD\\IN \\");
                     EXPECT_TRUE(c.main.checkCrc);
                   }},
        ConfigCase{"InboundKeepsItsSeparator", "C:\\FD\\IN\\\r\n",
                   [](const Configuration& c) { EXPECT_EQ(c.main.inboundDir, "C:\\FD\\IN\\"); }},
        ConfigCase{"OnlyCommentsLeaveTheSeparatorAlone", "; nothing\r\n",
                   [](const Configuration& c) { EXPECT_EQ(c.main.inboundDir, "\\"); }},
        ConfigCase{"SwitchesOffOnlyWithUpperCaseOff",
                   kHead + "!DIZ off\r\n!LDESC OFF\r\n!CRC Off\r\n!VERIFY OFF\r\n!SECURE OFF\r\n",
                   [](const Configuration& c) {
                     // Only the exact word OFF switches off; "off" is warned of and counts as on.
                     EXPECT_TRUE(c.main.useDiz);
                     EXPECT_FALSE(c.main.longDescriptions);
                     // This switch is off by default, so "Off" here turns it on, which shows that
                     // the value was read and not passed over.
                     EXPECT_TRUE(c.main.checkCrc);
                     EXPECT_FALSE(c.main.verifyCopy);
                     EXPECT_FALSE(c.main.secure);
                     // No line of this text names this switch, so its default is what is checked.
                     EXPECT_FALSE(c.main.shareCopies);
                   }},
        ConfigCase{"SharedCopiesOnlyWhenAsked", kHead + "!SHARECOPIES ON\r\n",
                   [](const Configuration& c) { EXPECT_TRUE(c.main.shareCopies); }},
        ConfigCase{"LastDirectiveWins",
                   kHead + "!DIZ OFF\r\n!DIZ ON\r\n!SECURE OFF\r\n!SECURE off\r\n",
                   [](const Configuration& c) {
                     // Each line sets the switch anew, whatever an earlier one gave it.
                     EXPECT_TRUE(c.main.useDiz);
                     // The second value is the lower-case "off", which counts as ON and so undoes
                     // the OFF before it.
                     EXPECT_TRUE(c.main.secure);
                   }},
        ConfigCase{"KillOnlyWithUpperCaseKill", kHead + "!ORPHAN kill\r\n!UNKNOWN KILL\r\n",
                   [](const Configuration& c) {
                     // Unlike a switch, which a misspelt value turns on, a kill stays off unless
                     // the value is exactly KILL, so a typing mistake deletes nothing.
                     EXPECT_FALSE(c.main.killOrphans);
                     EXPECT_TRUE(c.main.killUnknown);
                   }},
        ConfigCase{"TicketWithNumberAndName", kHead + "!TICKET 5 Sysop of  This BBS  \r\n",
                   [](const Configuration& c) {
                     EXPECT_EQ(c.main.reportArea, 5);
                     // The value is stripped at both ends before it is split at its first blank,
                     // so the closing blanks go while the two inside the name stay.
                     EXPECT_EQ(c.main.reportTo, "Sysop of  This BBS");
                   }},
        ConfigCase{"TicketWithoutNameHasNoReport", kHead + "!TICKET 5\r\n",
                   [](const Configuration& c) {
                     // With no blank in the value there is nothing to split: "5" is taken as the
                     // addressee and the area stays 0, which means no report.
                     EXPECT_EQ(c.main.reportArea, 0);
                     EXPECT_EQ(c.main.reportTo, "5");
                   }},
        ConfigCase{"TicketWithTextForNumber", kHead + "!TICKET five Sysop\r\n",
                   [](const Configuration& c) {
                     // A number that cannot be read gives 0, while the name after it is still
                     // taken.
                     EXPECT_EQ(c.main.reportArea, 0);
                     EXPECT_EQ(c.main.reportTo, "Sysop");
                   }},
        ConfigCase{
            "AllticsMaskCutToTwenty", kHead + "!ALLTICS " + std::string(25, 'M') + "\r\n",
            [](const Configuration& c) { EXPECT_EQ(c.main.allticsMask, std::string(20, 'M')); }},
        ConfigCase{"LinkWithEveryField",
                   kHead + "!LINK 280/2  Secret   /out/l2/  ZIPX Jan van  Link\r\n",
                   [](const Configuration& c) {
                     ASSERT_EQ(c.links.size(), 1u);
                     const LinkEntry& l = c.links[0];
                     // The line gives only net and node; the zone comes from the main address.
                     EXPECT_EQ(Addr(l.address), "2:280/2");
                     EXPECT_EQ(l.password, "Secret");
                     EXPECT_EQ(l.outboundDir, "/out/l2/");
                     // The method is cut to three characters, so ZIPX is kept as ZIP.
                     EXPECT_EQ(l.compression, "ZIP");
                     // Runs of blanks between the fields are passed over, but the name is the rest
                     // of the line and keeps its own.
                     EXPECT_EQ(l.name, "Jan van  Link");
                   }},
        ConfigCase{"LinkWithOnlyAnAddress", kHead + "!LINK 2:280/3\r\n",
                   [](const Configuration& c) {
                     // The fields left out are empty text. The reader reports the missing outbound
                     // folder, yet the link still enters the list.
                     ASSERT_EQ(c.links.size(), 1u);
                     EXPECT_EQ(Addr(c.links[0].address), "2:280/3");
                     EXPECT_EQ(c.links[0].password, "");
                     EXPECT_EQ(c.links[0].outboundDir, "");
                     EXPECT_EQ(c.links[0].compression, "");
                     EXPECT_EQ(c.links[0].name, "");
                   }},
        // File names are appended to the folder, so it gets the separator it lacks; the line
        // keeps the folder as written.
        ConfigCase{"LinkFolderGetsItsSeparator",
                   kHead + "!LINK 280/2 pw C:\\OUT\\L2 TIC Jan\r\n!LINK 280/3 pw /o/3/ TIC J\r\n",
                   [](const Configuration& c) {
                     // The parsed field stays as the line has it; the separator is added when the
                     // folder is asked for, through OutboundFolder or by address.
                     EXPECT_EQ(c.links[0].outboundDir, "C:\\OUT\\L2");
                     EXPECT_EQ(OutboundFolder(c.links[0]), "C:\\OUT\\L2\\");
                     EXPECT_EQ(OutboundFolder(c.links[1]), "/o/3/");
                     EXPECT_EQ(LinkOutboundDir(c, c.links[0].address), "C:\\OUT\\L2\\");
                   }},
        ConfigCase{"AddressesTakeTheMainAddressAsItIsThen",
                   "/in\r\n!LINK 5 a b c d\r\n!ADDRESS 2:280/1.7\r\n!LINK 5 a b c d\r\n!LINK "
                   "3:4/5.6 a b c d\r\n",
                   [](const Configuration& c) {
                     ASSERT_EQ(c.links.size(), 3u);
                     // The first line stands before !ADDRESS, so zone and net are still zero. The
                     // same words after it give 2:280/5: zone and net are taken over, the point .7
                     // is not.
                     EXPECT_EQ(Addr(c.links[0].address), "0/5");
                     EXPECT_EQ(Addr(c.links[1].address), "2:280/5");
                     EXPECT_EQ(Addr(c.links[2].address), "3:4/5.6");
                   }},
        // The robot's name is one word; mirt addresses its requests to it.
        ConfigCase{"Uplink", kHead + "!UPLINK 280/9 upw AreaRobot ignored words\r\n",
                   [](const Configuration& c) {
                     EXPECT_TRUE(c.main.uplink.present);
                     // The zone is filled in from the main address, as for a link.
                     EXPECT_EQ(Addr(c.main.uplink.address), "2:280/9");
                     EXPECT_EQ(c.main.uplink.password, "upw");
                     // The name ends at the first blank and the words after it are dropped.
                     EXPECT_EQ(c.main.uplink.robotName, "AreaRobot");
                   }},
        // Flavour words in any case; one the reader does not know, or none, is hold.
        ConfigCase{"BsoRootAndFlavour", kHead + "!BSO /var/spool/ftn/out Crash\r\n",
                   [](const Configuration& c) {
                     // No separator is added to this root, unlike the inbound.
                     EXPECT_EQ(c.main.bsoRoot, "/var/spool/ftn/out");
                     EXPECT_EQ(c.main.bsoFlavour, 'c');
                   }},
        ConfigCase{"BsoFlavours",
                   kHead + "!BSO /o normal\r\n!BSO /o DIRECT\r\n!BSO /o immediate\r\n",
                   [](const Configuration& c) { EXPECT_EQ(c.main.bsoFlavour, 'i'); }},
        ConfigCase{"BsoWithoutOrWithUnknownFlavourHolds",
                   kHead + "!BSO /o\r\n!BSO /p fast\r\n",
                   [](const Configuration& c) {
                     // Every !BSO line sets both root and flavour, so the second one decides here;
                     // its "fast" is no flavour and falls back to hold.
                     EXPECT_EQ(c.main.bsoRoot, "/p");
                     EXPECT_EQ(c.main.bsoFlavour, 'h');
                   }},
        ConfigCase{"NoBsoMeansFileAttaches", kHead,
                   [](const Configuration& c) { EXPECT_TRUE(c.main.bsoRoot.empty()); }},
        ConfigCase{"AreaLineWordsInAnyOrder", kHead + "UTILS @280/2 12 @3:1/1.4 15\r\n",
                   [](const Configuration& c) {
                     ASSERT_EQ(c.fileEchoes.size(), 1u);
                     const FileEcho& e = c.fileEchoes[0];
                     EXPECT_EQ(e.tag, "UTILS");
                     // Two numbers stand on the line, 12 and then 15; the later one replaces the
                     // earlier.
                     EXPECT_EQ(e.areaNumber, 15);
                     ASSERT_EQ(e.links.size(), 2u);
                     // Links keep the order of the line, and each short address is filled in from
                     // the main one: "@280/2" becomes 2:280/2.
                     EXPECT_EQ(Addr(e.links[0]), "2:280/2");
                     EXPECT_EQ(Addr(e.links[1]), "3:1/1.4");
                   }},
        ConfigCase{"KillAreaKeepsItsLinks",
                   kHead + "JUNK kill @280/2\r\nMORE KILL\r\nPASS @280/3\r\n",
                   [](const Configuration& c) {
                     ASSERT_EQ(c.fileEchoes.size(), 3u);
                     // On an area line both "kill" and "KILL" are understood, unlike the value of
                     // !ORPHAN and !UNKNOWN. The word only sets the area number, so links after it
                     // are still added.
                     EXPECT_EQ(c.fileEchoes[0].areaNumber, FileEcho::kKillArea);
                     EXPECT_EQ(c.fileEchoes[0].links.size(), 1u);
                     EXPECT_EQ(c.fileEchoes[1].areaNumber, FileEcho::kKillArea);
                     // An area without a number is valid too: it has its links and no area of its
                     // own.
                     EXPECT_EQ(c.fileEchoes[2].areaNumber, FileEcho::kNoArea);
                   }},
        ConfigCase{"NonNumericAreaWordIsZero", kHead + "UTILS 12 twelve\r\n",
                   [](const Configuration& c) { EXPECT_EQ(c.fileEchoes[0].areaNumber, 0); }},
        ConfigCase{
            "TagCutToForty", kHead + std::string(50, 'T') + " 3\r\n",
            [](const Configuration& c) { EXPECT_EQ(c.fileEchoes[0].tag, std::string(40, 'T')); }},
        // RA numbers its areas up to 65535; the number is not narrowed on the way.
        ConfigCase{"AreaNumbersOfEveryRaArea", kHead + "BIG 65535\r\nMID 40000\r\n",
                   [](const Configuration& c) {
                     EXPECT_EQ(c.fileEchoes[0].areaNumber, 65535);
                     EXPECT_EQ(c.fileEchoes[1].areaNumber, 40000);
                   }},
        // The line keeps every link, for the rewrite; pelk forwards to the first 25.
        ConfigCase{"AtMostTwentyFiveLinks",
                   [] {
                     // Thirty links are more than the limit of 25, yet the line is 236 characters
                     // long, below the 255 at which the reader would cut it and lose links for
                     // another reason.
                     std::string line = "BIG 1";
                     for (int i = 1; i <= 30; ++i) line += " @280/" + std::to_string(i);
                     return kHead + line + "\r\n";
                   }(),
                   [](const Configuration& c) {
                     EXPECT_EQ(c.fileEchoes[0].links.size(), 30u);
                     const FileEcho found = FindFileEcho(c, "BIG");
                     // The limit is applied by the lookup, on what it returns. ASSERT guards the
                     // call to back() on the next line.
                     ASSERT_EQ(found.links.size(), kMaxEchoLinks);
                     EXPECT_EQ(Addr(found.links.back()), "2:280/25");
                   }},
        // A line without a usable space defines nothing; the rewrite keeps it as it stands.
        ConfigCase{"LinesWithoutTagDefineNothing", kHead + "!DIZ\r\n!LDESC \r\n OFF 3\r\n   \r\n",
                   [](const Configuration& c) {
                     // "!LDESC " has its only blank at the end, so it has no tag, and the switch
                     // keeps its default.
                     EXPECT_TRUE(c.main.longDescriptions);
                     EXPECT_TRUE(c.fileEchoes.empty());
                     // Kept lines stay in file order with their blanks. The known !ADDRESS is
                     // among them, while the line of blanks alone is dropped.
                     EXPECT_EQ(c.keptLines, (std::vector<std::string>{"!ADDRESS 2:280/1", "!DIZ",
                                                                      "!LDESC ", " OFF 3"}));
                     // An empty area name must not find the lines without a tag, which were never
                     // made into echoes.
                     EXPECT_EQ(FindFileEcho(c, "").tag, "");
                     EXPECT_EQ(FindFileEcho(c, "").areaNumber, FileEcho::kNoArea);
                   }},
        ConfigCase{"UnknownDirectivesAndTabsArePassedOver",
                   kHead + "!NEWTHING 1\r\n!CRC\tOFF x\r\n",
                   [](const Configuration& c) {
                     // An unknown "!" tag is still a directive, so it must not become a file echo
                     // of that name.
                     EXPECT_TRUE(c.fileEchoes.empty());
                     EXPECT_FALSE(c.main.checkCrc);  // "!CRC\tOFF" is a tag of its own
                   }},
        ConfigCase{"LongLinesAreCut",
                   kHead + "!NETMAIL /" + std::string(300, 'n') + "\r\n!CRC ON\r\n",
                   [](const Configuration& c) {
                     // The 255 characters kept include "!NETMAIL ", which is 9, so 246 of the
                     // path's 301 remain.
                     EXPECT_EQ(c.main.netmailDir.size(), 255u - 9u);
                     // The rest of the cut line is thrown away and not read as a line of its own;
                     // the next line starts where it should.
                     EXPECT_TRUE(c.main.checkCrc);
                   }}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

// The error must carry the DOS number, the operation and the path, so that a message can name the
// file that failed.
TEST(LoadConfiguration, AMissingFileStopsWithItsErrorNumber) {
  const std::string missingFile = std::filesystem::temp_directory_path() / "pelk-test-missing.cfg";
  // A missing file in a folder that exists is 2, file not found; a missing folder on the way is 3,
  // path not found.
  for (const auto& [path, code] :
       {std::pair{missingFile, 2}, std::pair{missingFile + ".d/PELK.CFG", 3}}) {
    try {
      ConfigProblems problems;
      LoadConfiguration(path, problems);
      // Recorded when nothing was thrown, so the loop still tries the other path.
      ADD_FAILURE() << path << " loaded";
    } catch (const dos::IoError& e) {
      EXPECT_EQ(e.Code(), code) << path;
      EXPECT_EQ(e.Operation(), "open");
      EXPECT_EQ(e.Path(), path);
    }
  }
}

TEST(ReadConfiguration, ReadsWhatRequestsNeed) {
  // Blanks are scattered round the fields on purpose, and the folder of !NETMAIL holds one inside
  // its name.
  Configuration image = Parse(
      "IN\\\r\n"
      "!ADDRESS 2:200/5 \r\n"
      "!NETMAIL   /srv/net mail/  \r\n"
      "!UPLINK 100/1 UPPW AreaRobot ignored words\r\n"
      "!LINK  2:200/10 pw /out/ ZIPPER  Ann  Link \r\n"
      "!LINK 11\r\n"
      "!LINK\r\n");
  // The members go zone, net, node, point; the blank after the address on its line does no harm.
  EXPECT_EQ(image.main.mainAddress, (fido::FidoAddress{2, 200, 5, 0}));
  // The value is stripped at its ends only and not cut at a blank, so a folder may hold one.
  EXPECT_EQ(image.main.netmailDir, "/srv/net mail/");
  EXPECT_EQ(image.main.uplink.address, (fido::FidoAddress{2, 100, 1, 0}));
  EXPECT_EQ(image.main.uplink.password, "UPPW");
  EXPECT_EQ(image.main.uplink.robotName, "AreaRobot");
  // Three lines begin with !LINK, but the last has no value and so makes no link.
  ASSERT_EQ(image.links.size(), 2u);
  EXPECT_EQ(image.links[0].address, (fido::FidoAddress{2, 200, 10, 0}));
  EXPECT_EQ(image.links[0].password, "pw");
  EXPECT_EQ(image.links[0].outboundDir, "/out/");
  EXPECT_EQ(image.links[0].compression, "ZIP");
  EXPECT_EQ(image.links[0].name, "Ann  Link");
  // "!LINK 11" gives only a node; zone 2 and net 200 come from the main address.
  EXPECT_EQ(image.links[1].address, (fido::FidoAddress{2, 200, 11, 0}));
  EXPECT_EQ(image.links[1].password, "");
  // "!LINK" alone names no keyword and is only kept.
  EXPECT_EQ(image.keptLines.back(), "!LINK");
  // The pointer leads to the entry in the list itself and not to a copy. With the point changed to
  // 1 it is another address and finds nothing.
  EXPECT_EQ(FindLink(image, {2, 200, 11, 0}), &image.links[1]);
  EXPECT_EQ(FindLink(image, {2, 200, 11, 1}), nullptr);
}

// Guards against a fixed limit on any of the lists: the counts are well above what a sysop would
// write, and none of the lines may be lost.
TEST(ReadConfiguration, KeepsEveryLineOfALargeFile) {
  std::string file;
  for (int i = 0; i < 150; ++i) file += ";comment " + std::to_string(i) + "\r\n";
  file += "IN\\\r\n";
  // These keywords are unknown, which makes them lines to keep for the rewrite, not directives.
  for (int i = 0; i < 90; ++i) file += "!KEY" + std::to_string(i) + " x\r\n";
  for (int i = 0; i < 700; ++i) file += "AREA" + std::to_string(i) + " @1:1/1\r\n";
  Configuration image = Parse(file);
  EXPECT_EQ(image.commentLines.size(), 150u);
  EXPECT_EQ(image.keptLines.size(), 90u);
  EXPECT_EQ(image.fileEchoes.size(), 700u);
}

// An area name to look up and the tag of the echo it must find, spelt as in the file.
struct EchoCase {
  std::string area;
  std::string expectedTag;  // empty: no echo matches
};

class FindFileEchoCase : public testing::TestWithParam<EchoCase> {};

TEST_P(FindFileEchoCase, FirstMatchingTagWins) {
  // The tags overlap, so their order matters: a pattern stands above the plain name, a second
  // spelling of UTILS comes later, and "*" is last to catch the rest. Each has its own number.
  Configuration config = Parse(kHead +
                               "UTILS* 1\r\n"
                               "UTILS 2 @280/2\r\n"
                               "ut? 3\r\n"
                               "utils 4\r\n"
                               "GAMES 5\r\n"
                               "* 6\r\n");
  const EchoCase& c = GetParam();
  FileEcho echo = FindFileEcho(config, c.area);
  // The echo comes back with the tag of its line, so the tag tells which line matched, also where
  // the name asked for is spelt otherwise.
  EXPECT_EQ(echo.tag, c.expectedTag);
  // Without a match the echo is empty throughout, so a caller can tell by the tag.
  if (c.expectedTag.empty()) {
    EXPECT_EQ(echo.areaNumber, 0);
    EXPECT_TRUE(echo.links.empty());
  }
}

// Upper and lower case are the same: "utils" finds UTILS, the earlier of the two spellings. "UTX"
// fits "ut?", but "UT" lacks the third character and falls to "*". A leading blank is part of the
// name, so " UTILS" is not UTILS. The empty name finds nothing, even with "*" in the file.
INSTANTIATE_TEST_SUITE_P(Cases, FindFileEchoCase,
                         testing::Values(EchoCase{"UTILS", "UTILS"}, EchoCase{"utils", "UTILS"},
                                         EchoCase{"UTILSX", "UTILS*"}, EchoCase{"UTX", "ut?"},
                                         EchoCase{"UT", "*"}, EchoCase{"Games", "GAMES"},
                                         EchoCase{" UTILS", "*"}, EchoCase{"", ""}));

// No "*" line here, so a name can go without a match.
TEST(FindFileEcho, NoMatchGivesAnEmptyEcho) {
  Configuration config = Parse(kHead + "UTILS 2 @280/2\r\n");
  FileEcho echo = FindFileEcho(config, "OTHER");
  EXPECT_EQ(echo.areaNumber, 0);
  EXPECT_EQ(echo.tag, "");
  EXPECT_TRUE(echo.links.empty());
  // The same configuration does find its own tag, so the empty result above is not due to a line
  // that was never read.
  EXPECT_EQ(FindFileEcho(config, "UTILS").links.size(), 1u);
}

// Two links share one address and a third differs only in its point. The first in file order must
// answer for the shared address, in every field.
TEST(FindLink, FieldsOfTheFirstLinkWithTheAddress) {
  Configuration config = Parse(kHead +
                               "!LINK 280/2 one /o/1/ TIC First Name\r\n"
                               "!LINK 280/2 two /o/2/ ZIP Second\r\n"
                               "!LINK 280/2.1 three /o/3/ ZIP Point\r\n");
  fido::FidoAddress node{2, 280, 2, 0};
  // Makes sure the link exists first, as the lookups below would otherwise fail only with empty
  // text.
  ASSERT_NE(FindLink(config, node), nullptr);
  EXPECT_EQ(LinkPassword(config, node), "one");
  EXPECT_EQ(LinkName(config, node), "First Name");
  EXPECT_EQ(LinkOutboundDir(config, node), "/o/1/");
  // A point is matched as part of the address, so 2:280/2.1 has its own password and does not fall
  // back to its node's.
  EXPECT_EQ(LinkPassword(config, {2, 280, 2, 1}), "three");
  fido::FidoAddress stranger{2, 280, 9, 0};
  EXPECT_EQ(FindLink(config, stranger), nullptr);
  // For an unknown address these give empty text and not an error. The folder must stay empty too:
  // a lone separator added to it would name the root.
  EXPECT_EQ(LinkPassword(config, stranger), "");
  EXPECT_EQ(LinkName(config, stranger), "");
  EXPECT_EQ(LinkOutboundDir(config, stranger), "");
}

}  // namespace
}  // namespace config
