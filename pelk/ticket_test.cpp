/*
 * Checks how a ticket's text becomes a TicketInfo: which keyword fills which field, where values
 * are cut, and what repeated or malformed lines do. Up to the last two tests, Read joins lines
 * into in-memory text and runs ReadTicketFrom with a configuration from Config; those two call
 * ReadTicket with a path on disk. One table pairs whole tickets with a check of the result, a
 * second covers single lines and whether they land in passedOn.
 */
#include "pelk/ticket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

// The main address is 2:280/1, in zone, net, node, point order. Address expectations below rest on
// it: a line that leaves out the zone, or the net as well, takes them from here.
config::MainConfig Config(bool longDescriptions = true) {
  config::MainConfig config;
  config.mainAddress = {2, 280, 1, 0};
  config.longDescriptions = longDescriptions;
  return config;
}

TicketInfo Read(const std::vector<std::string>& lines, const config::MainConfig& config) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  dos::TextReader reader;
  reader.OpenBytes(text);
  return ReadTicketFrom(reader, config);
}

std::vector<std::string> SeenBy(const TicketInfo& t) {
  std::vector<std::string> texts;
  for (const fido::FidoAddress& a : t.seenBy) texts.push_back(fido::AddrToText(a));
  return texts;
}

// The name becomes part of the test's name, so it must be unique. longDescriptions has a default
// and comes last, so a case can leave it out.
struct TicketCase {
  const char* name;
  std::vector<std::string> lines;
  std::function<void(const TicketInfo&)> check;
  bool longDescriptions = true;
};

class ReadTicketCase : public testing::TestWithParam<TicketCase> {};

TEST_P(ReadTicketCase, Reads) {
  GetParam().check(Read(GetParam().lines, Config(GetParam().longDescriptions)));
}

using V = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTicketCase,
    testing::Values(
        TicketCase{
            "MixedCase",
            {"Area UTILS", "File FOO.ZIP", "Crc 1a2b3c4d", "Desc A tool", "Replaces FOO_OLD.ZIP",
             "Origin 2:280/9", "Path 2:280/9 1 x", "Seenby 2:280/9", "Seenby 2:280/3", "Pw pass"},
            [](const TicketInfo& t) {
              EXPECT_EQ(t.area, "UTILS");
              EXPECT_EQ(t.fileName, "FOO.ZIP");
              EXPECT_EQ(t.crc, 0x1A2B3C4Du);
              EXPECT_EQ(t.shortDesc, "A tool");
              EXPECT_EQ(t.descLines, V{"A tool"});
              EXPECT_FALSE(t.longDescSeen);
              EXPECT_EQ(t.replaces, "FOO_OLD.ZIP");
              // Node 9 is named before node 3, yet 2:280/3 comes out first: the addresses are
              // ordered by value, not by arrival.
              EXPECT_EQ(SeenBy(t), (V{"2:280/3", "2:280/9"}));
            }},
        TicketCase{"UpperCaseKeywords",
                   {"AREA UTILS", "FILE FOO.ZIP", "CRC 1A2B3C4D", "DESC Short", "LDESC Line one",
                    "LDESC Line two", "SEENBY 2:280/9"},
                   [](const TicketInfo& t) {
                     EXPECT_EQ(t.area, "UTILS");
                     EXPECT_EQ(t.fileName, "FOO.ZIP");
                     EXPECT_EQ(t.crc, 0x1A2B3C4Du);
                     EXPECT_EQ(t.shortDesc, "Short");
                     EXPECT_EQ(t.descLines, (V{"Line one", "Line two"}));
                     EXPECT_TRUE(t.longDescSeen);
                     EXPECT_EQ(SeenBy(t), V{"2:280/9"});
                   }},
        TicketCase{"CreatedInAnyCaseIsNoCrc",
                   {"Created by Tool 1.0", "CREATED 12", "created 13", "Area A"},
                   [](const TicketInfo& t) { EXPECT_EQ(t.crc, 0u); }},
        // A non-digit counts as -1, so a CRC with a trailing blank fails its check later.
        TicketCase{"CrcWithTrailingBlankIsWrong",
                   {"Crc 1A2B3C4D "},
                   [](const TicketInfo& t) { EXPECT_EQ(t.crc, 0x1A2B3C4Du * 16u - 1u); }},
        TicketCase{"FirstLettersDecideForOtherWords",
                   {"Dated 1996-07-15", "Rel OLD.ZIP", "Lfn A long file name.zip"},
                   [](const TicketInfo& t) {
                     // Dated, Rel and Lfn are no known keywords, so D, R and L choose the field.
                     // Date, in the later table, is matched as a whole word and sets no
                     // description.
                     EXPECT_EQ(t.shortDesc, "1996-07-15");
                     EXPECT_EQ(t.replaces, "OLD.ZIP");
                     EXPECT_EQ(t.descLines, V{"A long file name.zip"});
                     EXPECT_TRUE(t.longDescSeen);
                     EXPECT_TRUE(t.passedOn.empty());  // pelk writes what they say itself
                   }},
        TicketCase{"WithoutDescription",
                   {"Area A", "File F"},
                   [](const TicketInfo& t) {
                     // shortDesc gets a placeholder when no Desc line came, so it is the empty
                     // descLines that tells of a missing description.
                     EXPECT_EQ(t.shortDesc, kNoDescription);
                     EXPECT_TRUE(t.descLines.empty());
                     EXPECT_EQ(t.crc, 0u);
                   }},
        TicketCase{"LongDescriptionsOff",
                   {"LDesc long one", "Desc short", "LDesc long two"},
                   [](const TicketInfo& t) {
                     EXPECT_EQ(t.descLines, V{"short"});
                     EXPECT_FALSE(t.longDescSeen);
                   },
                   false},
        TicketCase{"LastDescBeforeLdescIsLineOne",
                   {"Desc first", "Desc second", "LDesc long", "Desc third"},
                   [](const TicketInfo& t) {
                     // A later Desc overwrites shortDesc, even after an LDesc, so the third wins
                     // there. descLines holds the LDesc text alone.
                     EXPECT_EQ(t.shortDesc, "third");
                     EXPECT_EQ(t.descLines, V{"long"});
                   }},
        TicketCase{"EightyFirstLdescIsDropped",
                   [] {
                     V lines;
                     for (int i = 1; i <= 81; ++i)
                       lines.push_back("LDesc line " + std::to_string(i));
                     return lines;
                   }(),
                   [](const TicketInfo& t) {
                     ASSERT_EQ(t.descLines.size(), kMaxDescLines);
                     EXPECT_EQ(t.descLines.back(), "line 80");
                   }},
        TicketCase{"SeenbyWithoutZoneTakesTheMainZone",
                   {"Seenby 280/5", "SeenBy 3:1/2.3", "Size 1234", "Seenby 7"},
                   [](const TicketInfo& t) {
                     // 280/5 takes zone 2 from the main address, 7 takes zone 2 and net 280, and
                     // 3:1/2.3 keeps its own zone and point. Size also starts with S but adds no
                     // address. 2:280/7 was read last but sorts before zone 3.
                     EXPECT_EQ(SeenBy(t), (V{"2:280/5", "2:280/7", "3:1/2.3"}));
                   }},
        TicketCase{"TwoLeadingSpacesKeepOne",
                   {"Area  UTILS", "File  FOO.ZIP"},
                   [](const TicketInfo& t) {
                     EXPECT_EQ(t.area, " UTILS");
                     EXPECT_EQ(t.fileName, " FOO.ZIP");
                   }},
        TicketCase{"FieldsAreCut",
                   {"Area " + std::string(45, 'a'), "File ABCDEFGH.ZIP",
                    "Desc " + std::string(130, 'd'), "Desc " + std::string(200, 'e'),
                    "Path " + std::string(300, 'p')},
                   [](const TicketInfo& t) {
                     // Limits differ by field. The area is cut from 45 to 40 characters. The
                     // second Desc wins: 128 less the five characters of "Desc " leaves 123 for
                     // descLines, and shortDesc takes the first 80.
                     EXPECT_EQ(t.area, std::string(40, 'a'));
                     EXPECT_EQ(t.shortDesc, std::string(80, 'e'));
                     EXPECT_EQ(t.descLines, V{std::string(123, 'e')});  // the line is cut to 128
                     // The lines kept for the link tickets are cut only at 255.
                     ASSERT_EQ(t.lines.size(), 5u);
                     // 5 + 200 = 205 characters fit within 255, so this line is whole; the next
                     // has 5 + 300 = 305 and loses its last 50.
                     EXPECT_EQ(t.lines[3], "Desc " + std::string(200, 'e'));
                     EXPECT_EQ(t.lines[4], "Path " + std::string(250, 'p'));
                   }},
        // A name longer than 8.3, or than the line's 128, is no other file's name cut short.
        TicketCase{"FileNamesAreKeptWhole",
                   {"File " + std::string(200, 'f') + ".tar.gz", "Replaces THISISALONGNAME.ZIP"},
                   [](const TicketInfo& t) {
                     EXPECT_EQ(t.fileName, std::string(200, 'f') + ".tar.gz");
                     EXPECT_EQ(t.replaces, "THISISALONGNAME.ZIP");
                   }},
        TicketCase{"ANameNoFileSystemHoldsKeepsOneCharacterMore",
                   {"File " + std::string(300, 'f')},
                   [](const TicketInfo& t) {
                     // Of 300 characters, kMaxFileName + 1 remain. The extra one keeps the name
                     // over the limit, so its length still tells it from a name that fits.
                     EXPECT_EQ(t.fileName, std::string(kMaxFileName + 1, 'f'));
                   }},
        TicketCase{"TheLastPathLineTellsWhoWroteIt",
                   {"Path 2:280/9 1 x", "PATH 280/1 2 Thu Mar 05 09:05:07 2026", "Seenby 2:280/4"},
                   [](const TicketInfo& t) {
                     // The later Path line wins over 2:280/9. Its 280/1 gets zone 2 from the main
                     // address, and the text after the address does not disturb it.
                     EXPECT_TRUE(t.hasPath);
                     EXPECT_EQ(fido::AddrToText(t.lastPathAddress), "2:280/1");
                   }},
        TicketCase{"LinesWithoutKeywordAreIgnored",
                   {"Area", "File ", " Area X", "Areadesc Ignored", "AreaDesc x"},
                   [](const TicketInfo& t) {
                     // Area without a value and File with just a blank set nothing, a leading
                     // blank keeps " Area X" from being read, and Areadesc is not taken for Area
                     // by its first letter.
                     EXPECT_EQ(t.area, "");
                     EXPECT_EQ(t.fileName, "");
                     EXPECT_FALSE(t.hasPath);
                   }},
        TicketCase{"SenderAndPasswordAreTheFirstOfAnyCase",
                   {"FROM 280/2", "From 2:280/3", "PW First", "Pw Second"},
                   [](const TicketInfo& t) {
                     // Here the first line wins, unlike Desc and Path, where the last one does.
                     // FROM 280/2 also gets its zone from the main address.
                     EXPECT_TRUE(t.hasSender);
                     EXPECT_EQ(fido::AddrToText(t.sender), "2:280/2");
                     EXPECT_EQ(t.password, "First");
                     EXPECT_EQ(t.fileName, "");  // FROM is the sender, whatever its case
                   }},
        TicketCase{"PasswordKeepsItsValueAsWritten",
                   {"Pw  Secret "},
                   [](const TicketInfo& t) {
                     EXPECT_FALSE(t.hasSender);
                     // One blank is the separator; the second leading blank and the trailing one
                     // are part of the password, so nothing may trim it.
                     EXPECT_EQ(t.password, " Secret ");
                   }}),
    [](const testing::TestParamInfo<TicketCase>& info) { return info.param.name; });

// One line each: what a keyword of FSC-0087 sets, by the whole word in any case, beside words read
// by their first letter; and whether the line is passed on to links as it is.
TEST(ReadTicket, KeywordsByTheWholeWordOthersByTheFirstLetter) {
  // 6 + 300 + 7 = 313 characters, over the 255 at which t.lines are cut, so a passedOn entry
  // copied from there would fail the comparison.
  const std::string longName = "Lfile " + std::string(300, 'n') + ".tar.gz";
  const struct {
    std::string line;
    std::string area, fileName, shortDesc, replaces;
    uint32_t crc;
    bool passedOn;
  } cases[] = {
      {"Date 2024-01-15", "", "", kNoDescription, "", 0, true},
      {"DATE 1705312800", "", "", kNoDescription, "", 0, true},
      {"Lfile A long file name.tar.gz", "", "", kNoDescription, "", 0, true},
      {"FULLNAME A long file name.tar.gz", "", "", kNoDescription, "", 0, true},
      {longName, "", "", kNoDescription, "", 0, true},
      {"AREADESC Utilities for all", "", "", kNoDescription, "", 0, true},
      {"Size 1234", "", "", kNoDescription, "", 0, true},
      {"Magic FOO", "", "", kNoDescription, "", 0, true},
      {"Release 1705312800", "", "", kNoDescription, "", 0, true},
      {"Author Jane Doe", "", "", kNoDescription, "", 0, true},
      {"App Tool some data", "", "", kNoDescription, "", 0, true},
      {"Via 2:280/9 Tool 1.0", "", "", kNoDescription, "", 0, true},
      {"X-Signed-By Jane", "", "", kNoDescription, "", 0, true},
      {"CREATED 12", "", "", kNoDescription, "", 0, false},
      {"ReceiptRequest", "", "", kNoDescription, "", 0, false},
      {"To 2:280/1", "", "", kNoDescription, "", 0, false},
      {"FROM 2:280/9", "", "", kNoDescription, "", 0, false},
      {"aReA UTILS", "UTILS", "", kNoDescription, "", 0, false},
      {"FILE FOO.ZIP", "", "FOO.ZIP", kNoDescription, "", 0, false},
      {"DESC A tool", "", "", "A tool", "", 0, false},
      {"REPLACES OLD.ZIP", "", "", kNoDescription, "OLD.ZIP", 0, false},
      {"CRC 1A2B3C4D", "", "", kNoDescription, "", 0x1A2B3C4Du, false},
      {"Ar UTILS", "UTILS", "", kNoDescription, "", 0, false},
      {"Fname FOO.ZIP", "", "FOO.ZIP", kNoDescription, "", 0, false},
      {"Dsc A tool", "", "", "A tool", "", 0, false},
      {"Repl OLD.ZIP", "", "", kNoDescription, "OLD.ZIP", 0, false},
      {"Checksum 12", "", "", kNoDescription, "", 0x12u, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const TicketInfo t = Read({c.line}, Config());
    EXPECT_EQ(t.area, c.area);
    EXPECT_EQ(t.fileName, c.fileName);
    EXPECT_EQ(t.shortDesc, c.shortDesc);
    EXPECT_EQ(t.replaces, c.replaces);
    EXPECT_EQ(t.crc, c.crc);
    // Holds for the Lfile rows too: L alone would make them long descriptions, like Lfn above, but
    // the whole word decides first.
    EXPECT_FALSE(t.longDescSeen);
    EXPECT_EQ(t.passedOn, c.passedOn ? V{c.line} : V{});  // a long name whole, as File is
  }
}

// The second ticket has a single Desc line, so a value left over from the first would show in a
// field expected to be empty.
TEST(ReadTicket, NothingCarriesOverFromTheTicketBefore) {
  Read({"Area A", "File F", "Crc 1", "Seenby 1:1/1", "From 1:1/1", "Pw x", "LDesc l"}, Config());
  TicketInfo t = Read({"Desc d"}, Config());
  EXPECT_EQ(t.area, "");
  EXPECT_EQ(t.fileName, "");
  EXPECT_EQ(t.crc, 0u);
  EXPECT_TRUE(t.seenBy.Empty());
  EXPECT_FALSE(t.hasSender);
  EXPECT_EQ(t.password, "");
  EXPECT_EQ(t.descLines, V{"d"});
}

TEST(ReadTicket, LinesPastTheKeptOnesAreStillRead) {
  // These lines fill the limit exactly, so Pw is the first one past it: the count stays at
  // kMaxCarriedLines, yet the password is set.
  V lines(kMaxCarriedLines, "Seenby 2:280/9");
  lines.push_back("Pw last");
  const TicketInfo t = Read(lines, Config());
  EXPECT_EQ(t.lines.size(), kMaxCarriedLines);
  EXPECT_EQ(t.password, "last");
}

// A ticket that fills the first block of 64 KiB, or more, is read to its end.
TEST(ReadTicket, ATicketOfOneBlockOrMoreIsReadWhole) {
  // 65536 ends exactly at the block's edge, where a full block must not be taken for the whole
  // story; 70000 runs on into a second block.
  for (const size_t size : {size_t{65536}, size_t{70000}}) {
    testdata::BbsFixture bbs;
    const std::string last = "Pw last";
    std::string text = "Area UTILS\r\n";
    // Filler brings the text to the exact size: for 65536, the 12 characters of the Area line, 7
    // of the last line and 2 for the CRLF between leave 65515.
    text.append(size - text.size() - last.size() - 2, 'x');
    text += "\r\n" + last;
    ASSERT_EQ(text.size(), size);
    bbs.AddFile("BIG.TIC", text);
    const TicketInfo t = ReadTicket(bbs.InboundDir() + "BIG.TIC", Config());
    EXPECT_EQ(t.area, "UTILS") << size;
    // The Pw line ends the file without a CRLF, so the password comes out right only if the text
    // is read to its final byte.
    EXPECT_EQ(t.password, "last") << size;
    EXPECT_EQ(t.lines.size(), 3u) << size;
  }
}

TEST(ReadTicket, AMissingTicketStopsWithErrorTwo) {
  // EXPECT_THROW would check the type alone; catching the error lets its code be compared too.
  // Without FAIL, a call that returns normally would pass.
  try {
    ReadTicket(std::filesystem::temp_directory_path() / "pelk-test-missing.tic", Config());
    FAIL() << "no error";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.Code(), 2);
  }
}

}  // namespace
}  // namespace pelk
