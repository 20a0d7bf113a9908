// What the writer writes for every kind of line, and that the reader reads it back into exactly
// the configuration it was written from: pelk reads what mirt writes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "dos/textfile.h"

namespace config {
namespace {

Configuration Read(const std::string& bytes) {
  dos::TextReader reader;
  reader.OpenBytes(bytes);
  return ReadConfiguration(reader);
}

// Every line gets its CR LF, the last one too, so the result can be compared with whole-file text
// byte for byte.
std::string Written(const Configuration& config) {
  std::string text;
  for (const std::string& line : ConfigLines(config)) text += line + "\r\n";
  return text;
}

}  // namespace

// A configuration shows as the file it writes.
void PrintTo(const Configuration& config, std::ostream* out) { *out << Written(config); }

namespace {

// The main address supplies the zone and net that the cases leave out: a link given as 10 is
// written as 2:200/10.
const std::string kHead = "/bbs/in/\r\n!ADDRESS 2:200/5\r\n";

// Each link ends in a space, the last one too, as the writer leaves it: a count of 2 with prefix
// 1:1/ gives "@1:1/1 @1:1/2 ".
std::string ManyLinks(int count, const std::string& prefix) {
  std::string links;
  for (int node = 1; node <= count; ++node) links += "@" + prefix + std::to_string(node) + " ";
  return links;
}

struct LineCase {
  const char* name;
  std::string lines;    // after kHead
  std::string written;  // after kHead
};

TEST(RoundTrip, EveryKindOfLineReadsBackAsItWasWritten) {
  // Sized for the 255-character limit: the 17 characters before the name make a line of 252 with
  // the address as 9, but 258 with 2:200/9, so the writer has to keep the short address.
  const std::string longName(235, 'n');
  // Where lines and written differ, the writer has normalised the line: addresses gain zone and
  // net, KILL wins over an area number on the same line, and echo lines end in a space. The LONG
  // line is 156 characters as given; the full form adds 6 to each of its 40 links, 396 in all, so
  // it stays short. MANY has 26 links, one past what pelk forwards to, and none may be lost.
  const std::vector<LineCase> cases = {
      {"!NETMAIL", "!NETMAIL /bbs/net mail/\r\n", "!NETMAIL /bbs/net mail/\r\n"},
      {"the switches",
       "!DIZ OFF\r\n!LDESC OFF\r\n!CRC ON\r\n!VERIFY\r\n!SECURE OFF\r\n!ORPHAN KILL\r\n"
       "!UNKNOWN KILL\r\n",
       "!DIZ OFF\r\n!LDESC OFF\r\n!CRC ON\r\n!VERIFY\r\n!SECURE OFF\r\n!ORPHAN KILL\r\n"
       "!UNKNOWN KILL\r\n"},
      {"!ALLTICS", "!ALLTICS ALLTICS.?0*\r\n", "!ALLTICS ALLTICS.?0*\r\n"},
      {"!TICKET with and without a name", "!TICKET 5 The  Sysop\r\n!TICKET Nobody\r\n",
       "!TICKET 5 The  Sysop\r\n!TICKET Nobody\r\n"},
      {"!UPLINK", "!UPLINK 100/1 UPPW FileFix\r\n", "!UPLINK 100/1 UPPW FileFix\r\n"},
      {"!BSO with and without a flavour", "!BSO /var/spool/ftn/out crash\r\n!BSO /o\r\n",
       "!BSO /var/spool/ftn/out crash\r\n!BSO /o\r\n"},
      {"an unknown directive", "!NEWTHING 1 2\r\n", "!NEWTHING 1 2\r\n"},
      {"links with each compression",
       "!LINK 10 pw /o/10/ TIC Ann Link\r\n!LINK 11 pw /o/11/ Z Bo\r\n!LINK 12 pw /o/12/ ZIP C\r\n"
       "!LINK 13 pw /o/13/ A D\r\n!LINK 14 pw /o/14/ p E\r\n!LINK 15 pw /o/15/ L F\r\n"
       "!LINK 16 pw /o/16/ R G\r\n!LINK 17 pw /o/17/ X H\r\n",
       "!LINK 2:200/10 pw /o/10/ TIC Ann Link\r\n!LINK 2:200/11 pw /o/11/ Z Bo\r\n"
       "!LINK 2:200/12 pw /o/12/ ZIP C\r\n!LINK 2:200/13 pw /o/13/ A D\r\n"
       "!LINK 2:200/14 pw /o/14/ p E\r\n!LINK 2:200/15 pw /o/15/ L F\r\n"
       "!LINK 2:200/16 pw /o/16/ R G\r\n!LINK 2:200/17 pw /o/17/ X H\r\n"},
      {"links with fields missing, a folder without its separator, a point",
       "!LINK 3:4/5.6\r\n!LINK 7 pw\r\n!LINK 8 pw C:\\OUT\\8\r\n",
       "!LINK 3:4/5.6    \r\n!LINK 2:200/7 pw   \r\n!LINK 2:200/8 pw C:\\OUT\\8  \r\n"},
      {"a link line too long in full", "!LINK 9 pw /o/ Z " + longName + "\r\n",
       "!LINK 9 pw /o/ Z " + longName + "\r\n"},
      {"echoes: KILL, no area, an area, links",
       "JUNK kill\r\nPASS @10 @3:4/5.6\r\nUTILS 12\r\nGAMES 7 @10 KILL @11\r\n",
       "JUNK KILL \r\nPASS @2:200/10 @3:4/5.6 \r\nUTILS 12 \r\nGAMES KILL @2:200/10 @2:200/11 "
       "\r\n"},
      {"an echo with neither area nor links, areas past 32767", "EMPTY 0\r\nBIG 65535 @1:1/1\r\n",
       "EMPTY 0 \r\nBIG 65535 @1:1/1 \r\n"},
      {"wildcard tags and a tag of the whole width",
       "NODE* 3\r\nUT?LS @10\r\n" + std::string(40, 'T') + " 4\r\n",
       "NODE* 3 \r\nUT?LS @2:200/10 \r\n" + std::string(40, 'T') + " 4 \r\n"},
      {"more links than pelk forwards to", "MANY 5 " + ManyLinks(26, "1:1/") + "\r\n",
       "MANY 5 " + ManyLinks(26, "1:1/") + "\r\n"},
      {"a line too long in full gives the short forms", "LONG " + ManyLinks(40, "") + "\r\n",
       "LONG " + ManyLinks(40, "") + "\r\n"},
      {"lines without a tag", "LONELY\r\n 12 @1:2/3\r\n", "LONELY\r\n 12 @1:2/3\r\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Configuration read = Read(kHead + c.lines);
    const std::string written = Written(read);
    // Pins the exact text, which a comparison of configurations alone would not: a wrong line that
    // still reads back the same would pass there.
    EXPECT_EQ(written, kHead + c.written);
    // Compares every field, including the kept lines, the comments and the folders as written.
    EXPECT_EQ(Read(written), read);
  }
}

TEST(RoundTrip, CommentsGoFirstAndReadBackInTheirOrder) {
  const Configuration read =
      Read(";top\r\n\r\n/bbs/in\r\n;between\r\n!CRC ON\r\nFOO 1\r\n; end\r\n");
  const std::string written = Written(read);
  // The comment lines from after the inbound line move in front of it, and the inbound folder
  // gains its separator. FOO 1 is an echo, so it is rebuilt with a trailing space, while the !CRC
  // line comes back as it was.
  EXPECT_EQ(written, ";top\r\n\r\n;between\r\n; end\r\n/bbs/in/\r\n!CRC ON\r\nFOO 1 \r\n");
  EXPECT_EQ(Read(written), read);
}

// What mirt makes of a request: links and echoes it changes or creates, read back by pelk.
TEST(RoundTrip, ChangedLinksAndEchoesReadBackExactly) {
  // The uplink has to come from text: directives are written back from the kept lines, so setting
  // main.uplink alone would not reach the file.
  Configuration config = Read(kHead + "!UPLINK 2:100/1 UPPW FileFix\r\n");
  for (const char* compression : {"TIC", "Z", "A", "P", "L", "R"}) {
    // The list starts empty, so the nodes run from 10 for TIC to 15 for R. Both folder fields hold
    // the same text because the comparison at the end covers both.
    config.links.push_back({{2, 200, static_cast<uint16_t>(config.links.size() + 10), 0},
                            "PW",
                            "Ann Link",
                            "/o/",
                            compression,
                            "/o/"});
  }
  // Zone 0 must come back as 0 and not as the main address's zone 2, and the empty fields must not
  // shift one another.
  config.links.push_back({{0, 7, 8, 0}, "", "", "", "", ""});
  config.fileEchoes.push_back({FileEcho::kKillArea, "JUNK", {{2, 200, 10, 0}}});
  config.fileEchoes.push_back({FileEcho::kNoArea, "PASS", {{2, 200, 10, 0}, {3, 4, 5, 6}}});
  config.fileEchoes.push_back({12, "UTILS", {}});
  // With no links either, the line needs its 0: a lone word is read as a line without a tag, as
  // LONELY shows above.
  config.fileEchoes.push_back({FileEcho::kNoArea, "NEW", {}});
  // Several limits at once: the highest area number, a tag of full width and 30 links, which would
  // take 398 characters with full addresses and so depend on the short forms.
  FileEcho full{65535, std::string(40, 'F'), {}};
  for (uint16_t point = 1; point <= 30; ++point) full.links.push_back({2, 200, 5, point});
  config.fileEchoes.push_back(full);
  FileEcho zoneZero{3, "ZERO", {{0, 7, 8, 0}}};
  config.fileEchoes.push_back(zoneZero);

  const Configuration again = Read(Written(config));
  EXPECT_EQ(again, config);
  // The lower-case name shows that matching ignores case. All 30 links were read back, as the
  // comparison above proves, but the look-up hands out 25.
  EXPECT_EQ(FindFileEcho(again, "ffffffffffffffffffffffffffffffffffffffff").links.size(),
            kMaxEchoLinks);
  // Node 12 is the third link pushed above, the one with compression A.
  EXPECT_EQ(LinkOutboundDir(again, {2, 200, 12, 0}), "/o/");
  EXPECT_EQ(again.main.uplink.robotName, "FileFix");
}

}  // namespace
}  // namespace config
