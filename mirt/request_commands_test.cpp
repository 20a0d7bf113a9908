/*
 * Runs command texts against small configurations and compares everything a request can affect:
 * result lines, rewritten configuration, uplink request and reply messages. RunRequest is the
 * common path of the tables: it parses kHeader plus the area lines of the case, runs the text for
 * Ann's link and gathers the results in an Outcome. CommandTable checks changes and ListTable
 * checks lists, while the tests after them cover limits, reading a rewritten configuration back,
 * and the sample help text. Since each call of RunRequest parses its own image, the cases do not
 * depend on their order.
 */
#include "mirt/request_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config/config_writer.h"
#include "mirt/config_image.h"
#include "mirt/replies.h"

namespace mirt {
namespace {

// The configuration every case starts from; each case adds its area lines.
const std::string kHeader =
    "C:\\IN\\\r\n"
    "!ADDRESS 2:200/5\r\n"
    "!LINK 2:200/10 SECRET C:\\OUT\\10\\ ZIP Ann Link\r\n"
    "!LINK 2:200/20 OTHER C:\\OUT\\20\\ ARJ Bob Link\r\n";

// The link lines of the rewritten file, with Ann's password and compression.
std::string LinksWith(const std::string& password, const std::string& compression) {
  // Gives the lines in the form of Outcome::after, each ended by "\n". Bob's line is fixed, so
  // each comparison also shows that a command from Ann left the other link alone.
  return "!LINK 2:200/10 " + password + " C:\\OUT\\10\\ " + compression + " Ann Link\n" +
         "!LINK 2:200/20 OTHER C:\\OUT\\20\\ ARJ Bob Link\n";
}
// The link lines when nothing changed; the password and compression here must stay those of Ann's
// line in kHeader.
const std::string kLinks = LinksWith("SECRET", "ZIP");
const fido::FidoAddress kRequester{2, 200, 10, 0};

// An area line holding 25 links, none of them the requester.
std::string FullArea() {
  // Nodes 30 to 54 make the 25 links. Neither Ann's 10 nor Bob's 20 is among them, so "+FULL" is
  // refused for lack of room and not because she is on it already.
  std::string line = "FULL";
  for (int node = 30; node < 55; ++node) line += " @2:200/" + std::to_string(node);
  return line;
}

// An area line of ten long addresses: one more would make it longer than 255 characters.
std::string LongArea() {
  // "LONG" and ten addresses of 25 characters, each with its blank and "@", make 254. Ann's "
  // @2:200/10" would add ten more, so this area is full by length with far fewer than 25 links.
  std::string line = "LONG";
  for (int point = 10000; point < 10010; ++point)
    line += " @32767:32767/32767." + std::to_string(point);
  return line;
}

// One row of CommandTable. The last two fields have defaults, so a row that leaves them out
// expects an empty uplink request and no help.
struct CommandCase {
  const char* name;
  std::string areas;  // area lines of the configuration, "\n"-separated
  std::string text;   // the request's text
  std::vector<std::string> results;
  std::string after;  // the link and area lines of the rewritten file, "\n"-separated
  std::vector<std::string> uplink = {};
  bool help = false;
};

// Runs the request's text for 2:200/10 and answers the result lines, the link and area lines of
// the rewritten file, and the uplink request's lines.
struct Outcome {
  std::vector<std::string> results;
  std::string after;
  std::vector<std::string> uplink;
  bool help = false;
  // Differs from `results` in that it also holds the lists, with their headings and the blank
  // lines between them, as they would be sent.
  std::vector<std::string> reply;  // the lines of every reply message, one after the other
};

// Follows a request from configuration text to answers without the sender check of ProcessRequest:
// the link is looked up by address, and no password is asked for.
Outcome RunRequest(const std::string& areas, const std::string& text) {
  std::string file = kHeader;
  size_t start = 0;
  // Each "\n"-separated piece becomes a CRLF line of the file. The last piece needs no "\n" behind
  // it, and an empty `areas` adds no line at all.
  while (start < areas.size()) {
    size_t end = areas.find('\n', start);
    if (end == std::string::npos) end = areas.size();
    file += areas.substr(start, end - start) + "\r\n";
    start = end + 1;
  }
  dos::TextReader reader;
  reader.OpenBytes(file);
  ConfigImage image(config::ReadConfiguration(reader));
  // Points at the entry inside the image, which is why a new password or compression shows up in
  // ConfigLines(image) below.
  config::LinkEntry* link = FindLink(image, kRequester);
  EXPECT_NE(link, nullptr);
  CommandResults results = RunCommands(image, *link, kRequester, CommandLines(text));

  Outcome outcome;
  outcome.results = results.replyLines.Lines();
  outcome.help = results.helpAsked;
  std::vector<std::string> lines = ConfigLines(image);
  // Two lines are left out, the one before !ADDRESS and !ADDRESS itself, so `after` starts with
  // the !LINK lines that LinksWith spells out.
  for (size_t i = 2; i < lines.size(); ++i) outcome.after += lines[i] + "\n";  // past !ADDRESS
  outcome.uplink = UplinkRequestMessage(image).lines;
  // Goes through the real paging, so the blank lines in `reply` are those ProcessedReplies puts
  // in. All cases of the tables fit one message, where no "(continued)" heading can mix in.
  for (const NetmailMessage& message : ProcessedReplies(
           results.replyLines, results.lists, {"Ann", kRequester}, image.main.mainAddress)) {
    outcome.reply.insert(outcome.reply.end(), message.lines.begin(), message.lines.end());
  }
  return outcome;
}

// Each row gives the areas before the request, the text, and all that should come of it. Many rows
// are about commands that must change nothing: those expect kLinks and the same areas again, so a
// refusal that still altered something would fail even with the right result line.
TEST(RunCommands, CommandTable) {
  // In the expected areas each line ends in a blank before the "\n", because that is how the
  // writer puts area lines: "FOO 12" comes back as "FOO 12 ". A connected link is added behind
  // those already there. Texts end their commands with "\r"; the row without one expects no
  // result, since an unended line is not run.
  const std::vector<CommandCase> cases = {
      {"password",
       "",
       "%P NEWPASS\r",
       {"Password changed to NEWPASS"},
       LinksWith("NEWPASS", "ZIP")},
      {"password, letter in lower case, blanks around the value",
       "",
       "%p   newpass  \r",
       {"Password changed to newpass"},
       LinksWith("newpass", "ZIP")},
      {"password, the whole word after %",
       "",
       "%PASSWORD abc\r",
       {"Password changed to abc"},
       LinksWith("abc", "ZIP")},
      {"a password or compression command without its word changes nothing",
       "",
       "%P\r%p\r%PASSWORD\r%A\r%ALLTICS\r",
       {"Password not changed: no new password given.",
        "Password not changed: no new password given.",
        "Password not changed: no new password given.",
        "ALLTIC compression not changed: no compression given.",
        "ALLTIC compression not changed: no compression given."},
       kLinks},
      {"compression keeps three characters, the reply the word",
       "",
       "%A ZIPPER\r",
       {"ALLTIC compression changed to ZIPPER"},
       LinksWith("SECRET", "ZIP")},
      {"compression",
       "",
       "%a lha\r",
       {"ALLTIC compression changed to lha"},
       LinksWith("SECRET", "lha")},
      {"help leaves no result line", "", "%H\r", {}, kLinks, {}, true},
      {"other % lines, control lines and empty lines are skipped",
       "FOO 12",
       "%X\r\x01MSGID: 2:200/10 1\r\r\r%\r",
       {},
       kLinks + "FOO 12 \n"},
      {"+TAG connects",
       "FOO 12 @2:200/20",
       "+FOO\r",
       {"Area FOO: Added."},
       kLinks + "FOO 12 @2:200/20 @2:200/10 \n"},
      {"a plain tag connects, case ignored",
       "FOO 12",
       "foo\r",
       {"Area foo: Added."},
       kLinks + "FOO 12 @2:200/10 \n"},
      {"-TAG drops the link",
       "FOO 12 @2:200/10 @2:200/20",
       "-FOO\r",
       {"Area FOO: Dropped."},
       kLinks + "FOO 12 @2:200/20 \n"},
      {"+-TAG drops the link",
       "FOO 12 @2:200/20 @2:200/10",
       "+-foo\r",
       {"Area foo: Dropped."},
       kLinks + "FOO 12 @2:200/20 \n"},
      {"a new echo goes in front and is asked for",
       "BAR 5",
       "+newarea\r",
       {"Area newarea: Added."},
       kLinks + "NEWAREA @2:200/10 \nBAR 5 \n",
       {"+newarea"}},
      {"a wildcard entry gets a copy for the tag in front of it",
       "BAR 5\n* 7 @2:200/20",
       "+Foo\r",
       {"Area Foo: Added."},
       kLinks + "BAR 5 \nFoo 7 @2:200/10 \n* 7 @2:200/20 \n"},
      {"a wildcard entry shadows the echoes after it",
       "* 7\nFOO 3 @2:200/20",
       "+FOO\r",
       {"Area FOO: Added."},
       kLinks + "FOO 7 @2:200/10 \n* 7 \nFOO 3 @2:200/20 \n"},
      {"KILL and numbered echoes stay without links",
       "OLD KILL @2:200/10\nNUM 9 @2:200/10",
       "-OLD\r-NUM\r",
       {"Area OLD: Dropped.", "Area NUM: Dropped."},
       kLinks + "OLD KILL \nNUM 9 \n"},
      {"an unnumbered echo without links is removed and dropped at the uplink",
       "GONE @2:200/10\nSTAY 1",
       "-gone\r",
       {"Area gone: Dropped."},
       kLinks + "STAY 1 \n",
       {"-gone"}},
      {"connect twice, drop once: not connected",
       "FOO 12",
       "+FOO\r+FOO\r-FOO\r",
       {"Area FOO: Added.", "Area FOO: Already connected.", "Area FOO: Dropped."},
       kLinks + "FOO 12 \n"},
      {"a link already connected stays connected once, however the tag is given",
       "FOO 12 @2:200/10\n" + std::string(40, 'L') + " 3 @2:200/10",
       "+FOO\rfoo\r+" + std::string(41, 'L') + "\r" + std::string(45, 'l') + "\r",
       {"Area FOO: Already connected.", "Area foo: Already connected.",
        "Area " + std::string(41, 'L') + ": Already connected.",
        "Area " + std::string(45, 'l') + ": Already connected."},
       kLinks + "FOO 12 @2:200/10 \n" + std::string(40, 'L') + " 3 @2:200/10 \n"},
      {"a link of a wildcard entry gets the echo through it already",
       "* 7 @2:200/10",
       "+FOO\r",
       {"Area FOO: Already connected."},
       kLinks + "* 7 @2:200/10 \n"},
      {"an echo a command created is connected once and asked for once",
       "",
       "+NEW\r+NEW\rnew\r",
       {"Area NEW: Added.", "Area NEW: Already connected.", "Area new: Already connected."},
       kLinks + "NEW @2:200/10 \n",
       {"+NEW"}},
      {"a wildcard copy made by one command takes the next one",
       "* 7",
       "+Foo\r+FOO\r",
       {"Area Foo: Added.", "Area FOO: Already connected."},
       kLinks + "Foo 7 @2:200/10 \n* 7 \n"},
      {"a last line without CR is no command", "FOO 12", "+FOO", {}, kLinks + "FOO 12 \n"},
      {"LF is dropped wherever it stands",
       "FOO 12\nBAR 3",
       "\n+FOO\r\n+B\nAR\r\n",
       {"Area FOO: Added.", "Area BAR: Added."},
       kLinks + "FOO 12 @2:200/10 \nBAR 3 @2:200/10 \n"},
      {"a tear line ends the commands",
       "FOO 12\nBAR 3",
       "+FOO\r--- GoldED 3.0\r+BAR\r",
       {"Area FOO: Added."},
       kLinks + "FOO 12 @2:200/10 \nBAR 3 \n"},
      {"a full echo is not added to",
       FullArea(),
       "+FULL\r",
       {"Area FULL: Not added, the area is full."},
       kLinks + FullArea() + " \n"},
      {"an echo whose line would grow past 255 characters is full",
       LongArea(),
       "+LONG\r",
       {"Area LONG: Not added, the area is full."},
       kLinks + LongArea() + " \n"},
      {"dropping an unknown tag",
       "FOO 12",
       "-NOPE\r",
       {"Area NOPE: Not found."},
       kLinks + "FOO 12 \n"},
      {"dropping a link that is not connected",
       "FOO 12 @2:200/20",
       "-FOO\r",
       {"Area FOO: Not connected."},
       kLinks + "FOO 12 @2:200/20 \n"},
      {"a plain line of several words is refused, not made into an area line",
       "",
       "FOO 5 @1:2/3\r",
       {"Area FOO 5 @1:2/3: Refused, not a valid area tag."},
       kLinks},
      {"tags that would start another kind of line or command are refused",
       "",
       "+!LINK\r+;x\r+@1:2/3\r+%P\r++FOO\r+--FOO\r---FOO\r",
       {"Area !LINK: Refused, not a valid area tag.", "Area ;x: Refused, not a valid area tag.",
        "Area @1:2/3: Refused, not a valid area tag.", "Area %P: Refused, not a valid area tag.",
        "Area +FOO: Refused, not a valid area tag.", "Area -FOO: Refused, not a valid area tag."},
       kLinks},
      {"empty tags, wildcards and control characters are refused",
       "* 7",
       "+\r-\r+FOO*\r-*\r+A?\r+FO\x1AO\r+FO\tO\r",
       {"Area : Refused, not a valid area tag.", "Area : Refused, not a valid area tag.",
        "Area FOO*: Refused, not a valid area tag.", "Area *: Refused, not a valid area tag.",
        "Area A?: Refused, not a valid area tag.", "Area FO\x1AO: Refused, not a valid area tag.",
        "Area FO\tO: Refused, not a valid area tag."},
       kLinks + "* 7 \n"},
      {"a password or compression that is not one word is refused, blanks are no word",
       "",
       "%P two words\r%P \r%P   \r%P a\x01\r%A Z P\r%A \r",
       {"Password not changed: it must be one word.",
        "Password not changed: no new password given.",
        "Password not changed: no new password given.", "Password not changed: it must be one word.",
        "ALLTIC compression not changed: it must be one word.",
        "ALLTIC compression not changed: no compression given."},
       kLinks},
      {"a password that would make the link line too long to read back is refused",
       "",
       "%P " + std::string(230, 'p') + "\r",
       {"Password not changed: it is too long."},
       kLinks},
  };
  // The trace carries the row's name, so a failed comparison tells which of the many rows it
  // belongs to.
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunRequest(c.areas, c.text);
    // The number of result lines matters as much as their words. The row with "+!LINK" has seven
    // commands but six results, because its last, "---FOO", is taken as a tear line. In the row
    // with LF characters, "+B\nAR" must give one result for BAR and not two broken ones.
    EXPECT_EQ(outcome.results, c.results);
    // Shows where a command puts its change. With "* 7" in front of "FOO 3", the request "+FOO"
    // meets the wildcard first: a copy "FOO 7" with Ann as its link goes in front of it, and the
    // later "FOO 3" keeps its own links. An unnumbered area that loses its last link disappears,
    // while numbered and KILL areas stay.
    EXPECT_EQ(outcome.after, c.after);
    // An area is asked for only when a command created it from nothing and given up only when it
    // was removed; copies of a wildcard entry and plain connects leave this empty. The tag keeps
    // the spelling of the request: "+newarea" although the area line says NEWAREA.
    EXPECT_EQ(outcome.uplink, c.uplink);
    EXPECT_EQ(outcome.help, c.help);
  }
}

// Compares the whole reply, so headings, order, marks and blank lines are all checked. In the
// lists "* " marks an area Ann is connected to, and "  " stands before the others and before
// "(none)".
TEST(RunCommands, ListTable) {
  // The headings over the answers to %L, %Q and %U, spelled out here so that a changed wording is
  // noticed.
  const std::string kAll = "Areas you may connect, * before those you are connected to:";
  const std::string kConnected = "Areas you are connected to:";
  const std::string kUnlinked = "Areas you may connect and are not connected to:";
  struct ListCase {
    const char* name;
    std::string areas;
    std::string text;
    std::vector<std::string> reply;
  };
  // Two rules explain most of the expected lists. The first line that matches a tag decides its
  // state: with "F* 7" ahead of "FOO 3 @2:200/10", FOO shows as not connected, although its own
  // line names Ann. And the lists show the end of the request: %L given before "+NEW" and "-OLD"
  // still marks NEW and leaves OLD unmarked.
  const std::vector<ListCase> cases = {
      {"the three lists, sorted by tag without regard to case",
       "zeta 1 @2:200/10\nAlpha 2\nBETA KILL @2:200/20 @2:200/10\ngamma @2:200/20",
       "%LIST\r%QUERY\r%UNLINKED\r",
       {kAll, "  Alpha", "* BETA", "  gamma", "* zeta", "", kConnected, "  BETA", "  zeta", "",
        kUnlinked, "  Alpha", "  gamma"}},
      {"the letter counts, in either case; a list asked twice comes once",
       "FOO 1 @2:200/10\nBAR 2",
       "%q\r%Unlinked please\r%Q\r",
       {kConnected, "  FOO", "", kUnlinked, "  BAR"}},
      {"an empty list says so", "FOO 1", "%Q\r", {kConnected, "  (none)"}},
      {"no echoes at all", "", "%L\r%U\r", {kAll, "  (none)", "", kUnlinked, "  (none)"}},
      {"a full area is left out unless the link is on it",
       FullArea() + "\nMINE 3 @2:200/10\n" + LongArea(),
       "%L\r",
       {kAll, "* MINE"}},
      {"a tag is listed once, as its first line spells it, with the state of that line",
       "Foo 1\nFOO 2 @2:200/10\nfoo 3",
       "%L\r",
       {kAll, "  Foo"}},
      {"a wildcard entry is listed as written and connects the echoes it shadows",
       "* 7 @2:200/10\nFOO 3\nNODE* 4",
       "%L\r%U\r",
       {kAll, "* *", "* FOO", "* NODE*", "", kUnlinked, "  (none)"}},
      {"an echo after a pattern that shadows it takes the pattern's state",
       "BAR 1\nF* 7\nFOO 3 @2:200/10",
       "%L\r",
       {kAll, "  BAR", "  F*", "  FOO"}},
      {"the lists show the echoes as the whole request left them, after the result lines",
       "OLD 1 @2:200/10\nKEEP 2",
       "%L\r+NEW\r-OLD\r%Q\r+KEEP\r",
       {"Area NEW: Added.", "Area OLD: Dropped.", "Area KEEP: Added.", "", kAll, "* KEEP", "* NEW",
        "  OLD", "", kConnected, "  KEEP", "  NEW"}},
      {"a list after the tear line is not sent", "FOO 1", "+FOO\r---\r%L\r", {"Area FOO: Added."}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A reply without result lines starts right with a heading; one with results has a blank line
    // before its first list.
    EXPECT_EQ(RunRequest(c.areas, c.text).reply, c.reply);
  }
}

// The two limits apply to the reply and not to the work: dropped or cut result lines must not stop
// a command or shorten what it stores.
TEST(RunCommands, ResultLinesStopAt150AndAreCutTo80) {
  std::string text;
  // 160 commands with one result line each, ten more than fit, so the password change and the drop
  // that follow have no line left to report in.
  for (int i = 0; i < 160; ++i) text += "-NOPE" + std::to_string(i) + "\r";
  text += "%P " + std::string(100, 'x') + "\r";
  text += "-LAST\r";
  Outcome outcome = RunRequest("LAST @2:200/10", text);
  ASSERT_EQ(outcome.results.size(), 150u);
  // Counting starts at NOPE0, so the 150th line is about NOPE149; the results of NOPE150 and later
  // are dropped.
  EXPECT_EQ(outcome.results[149], "Area NOPE149: Not found.");
  // Commands past the 150th result line still run.
  EXPECT_EQ(outcome.after.find("LAST"), std::string::npos);
  // All 100 characters must be in the link line, followed by the blank before the next field,
  // which shows that nothing was cut.
  EXPECT_NE(outcome.after.find("!LINK 2:200/10 " + std::string(100, 'x') + " "), std::string::npos);

  outcome = RunRequest("", "%P " + std::string(100, 'y') + "\r");
  ASSERT_EQ(outcome.results.size(), 1u);
  // "Password changed to " takes 20 characters, so 60 of the 100 remain in the line.
  EXPECT_EQ(outcome.results[0], ("Password changed to " + std::string(100, 'y')).substr(0, 80));
}

// Fields of a link line are told apart by position alone, so a compression without a folder before
// it would be taken for the folder. The command must therefore be refused, and the rewritten file
// must read back with both fields still empty.
TEST(RunCommands, CompressionNeedsTheLinksFolderBeforeIt) {
  dos::TextReader reader;
  // The !LINK line ends after the password, which leaves the outbound directory and the
  // compression empty.
  reader.OpenBytes("C:\\IN\\\r\n!ADDRESS 2:200/5\r\n!LINK 2:200/10 SECRET\r\n");
  ConfigImage image(config::ReadConfiguration(reader));
  CommandResults results = RunCommands(image, image.links[0], kRequester, CommandLines("%A ZIP\r"));
  EXPECT_EQ(results.replyLines.Lines(),
            std::vector<std::string>{
                "ALLTIC compression not changed: the link has no outbound directory."});
  // Writes the image out and parses it again, since the mix-up of fields would show only on
  // reading, not in the image itself.
  std::string text;
  for (const std::string& line : ConfigLines(image)) text += line + "\r\n";
  reader.OpenBytes(text);
  const config::Configuration again = config::ReadConfiguration(reader);
  ASSERT_EQ(again.links.size(), 1u);
  EXPECT_EQ(again.links[0].outboundDir, "");
  EXPECT_EQ(again.links[0].compression, "");
}

TEST(CommandLines, KeepsTheFirst255CharactersOfALine) {
  // The 45 characters over the limit must vanish: they may not become a line of their own or run
  // into the "b" that follows.
  std::vector<std::string> lines = CommandLines(std::string(300, 'a') + "\rb\r");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'a'));
  EXPECT_EQ(lines[1], "b");
}

// The sample help text a sysop installs as MIRT.HLP: read whole, every line fits a reply line,
// and its example request does what the text says.
TEST(SampleHelp, IsReadWholeAndItsExampleRuns) {
  // PELK_SOURCE_DIR has to be a string literal set by the build, as it is joined to the path at
  // compile time.
  const std::vector<std::string> help = LoadHelpText(PELK_SOURCE_DIR "/docs/MIRT.HLP.sample");
  // LoadHelpText answers a missing file with one line, so more than one proves that the sample was
  // really read.
  ASSERT_GT(help.size(), 1u);
  EXPECT_LE(help.size(), kMaxReplyLines);
  std::string example;
  bool inExample = false;
  for (const std::string& line : help) {
    EXPECT_LE(line.size(), kReplyLineWidth) << line;
    // Collects the lines after the one that begins with "Example", to the end of the text, without
    // their indent and with the CR that makes them commands. The flag is set after this step, so
    // the "Example" line itself is not taken as a command.
    if (inExample && !line.empty()) example += line.substr(line.find_first_not_of(' ')) + "\r";
    if (line.starts_with("Example")) inExample = true;
  }
  // OLDSTUFF is connected beforehand so that the drop in the example has something to drop. UTILS
  // is absent and gets created by its command.
  const Outcome outcome = RunRequest("OLDSTUFF 3 @2:200/10", example);
  // Help leaves no result line, so the example's request for it shows only in this flag and not in
  // the results below.
  EXPECT_TRUE(outcome.help);
  EXPECT_EQ(outcome.results,
            (std::vector<std::string>{"Area UTILS: Added.", "Area OLDSTUFF: Dropped.",
                                      "ALLTIC compression changed to ZIP"}));
}

}  // namespace
}  // namespace mirt
