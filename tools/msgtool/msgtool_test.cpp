// msgtool run as a program over a *.MSG folder: what it prints, stores and answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dos/test_dir.h"
#include "version/version.h"

// The parent's environment, which Tool copies for the child with LC_ALL replaced.
extern char** environ;

namespace msgtool {
namespace {

struct ToolRun {
  // Stays -1 when the program could not be started or was ended by a signal. No exit status has
  // that value, so a check for an expected code fails in both cases.
  int code = -1;
  std::string out;
  std::string err;
};

// Each test gets its own fixture object and so its own dir_. Within a test, the runs of Tool share
// that folder: one run posts, and a later one reads what was stored.
class MsgTool : public ::testing::Test {
 protected:
  // Runs build/bin/msgtool with the arguments and `input` on standard input, in the locale
  // `locale` (LC_ALL).
  ToolRun Tool(std::vector<std::string> args, const std::string& input = "",
               const std::string& locale = "C") {
    // Written before the spawn, because the child opens it as descriptor 0. It also puts the
    // folder run in place, which the opens of stdout and stderr below need: O_CREAT makes a file,
    // not its folder.
    dir_.Write("run/stdin", input);
    args.insert(args.begin(), std::string(PELK_BIN_DIR) + "/msgtool");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn. The program's path was inserted before this for that reason. The list ends in a null
    // pointer, as posix_spawn requires.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (dir_ / "run/stdin").c_str(), O_RDONLY, 0);
    // O_TRUNC empties the files of the run before, so a short output is not followed by the rest
    // of an earlier, longer one.
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "run/stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "run/stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> environment = {"LC_ALL=" + locale};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      // An inherited LC_ALL is left out, so the child finds just the one set above and the tests
      // do not depend on the locale of whoever runs them.
      if (!std::string_view(*variable).starts_with("LC_ALL=")) environment.push_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ToolRun run;
    // posix_spawn takes argv[0] as a path and does not search PATH, so the program tested is the
    // one in PELK_BIN_DIR.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      // The output files are read only after this wait, when the child has finished writing.
      waitpid(pid, &status, 0);
      run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = dir_.Read("run/stdout");
    run.err = dir_.Read("run/stderr");
    return run;
  }

  // Only names the *.MSG area and does not create its folder. A test that needs the folder before
  // the first post makes it with MakeDir.
  std::string Area() const { return "F" + dir_.Path() + "/net/"; }

  // Posts with a fixed sender, date and time, so that tests can compare whole lines of output. The
  // options in extra follow the fixed ones.
  ToolRun Post(const std::string& to, const std::string& text,
               std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"post",       Area(),   "--to",     to,       "--from",
                                     "Jan Sender", "--date", "03-15-94", "--time", "09:05"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Tool(args, text);
  }

  dos::TestDir dir_;
};

TEST_F(MsgTool, PostedNetmailReadsBackAsJson) {
  // The text mixes CR LF and a bare LF, and both must come back as one line end. The origin has a
  // point, which the INTL line cannot hold: 2:280/1.5 gives "INTL 1:105/6 2:280/1", destination
  // first, and the 5 goes into a FMPT line.
  ToolRun posted = Post("Sysop", "first line\r\nsecond line\n",
                        {"--kind", "net", "--subject", "files", "--orig", "2:280/1.5", "--dest",
                         "1:105/6", "--attr", "private,crash,killsent", "--reply-to", "4"});
  ASSERT_EQ(posted.code, 0) << posted.err;
  EXPECT_EQ(posted.out, "1\n");
  EXPECT_TRUE(dir_.Has("net/1.msg"));
  ToolRun read = Tool({"read", Area(), "1", "--json"});
  ASSERT_EQ(read.code, 0) << read.err;
  EXPECT_EQ(
      read.out,
      "{\"number\":1,\"from\":\"Jan Sender\",\"to\":\"Sysop\",\"subject\":\"files\","
      "\"date\":\"03-15-94\",\"time\":\"09:05\",\"datetime\":\"1994-03-15T09:05:00\","
      "\"orig\":\"2:280/1.5\",\"dest\":\"1:105/6\","
      "\"attributes\":[\"private\",\"crash\",\"killsent\",\"exportpending\"],"
      "\"replyto\":4,\"firstreply\":0,\"nextreply\":0,"
      "\"text\":\"\\u0001FMPT 5\\n\\u0001INTL 1:105/6 2:280/1\\nfirst line\\nsecond line\\n\"}\n");
}

// Hold for pickup is set and shown by name like every other attribute.
TEST_F(MsgTool, ReadShowsHoldAmongTheAttributes) {
  ASSERT_EQ(Post("Sysop", "x\n", {"--kind", "net", "--attr", "hold,fileattach"}).code, 0);
  ToolRun read = Tool({"read", Area(), "1"});
  ASSERT_EQ(read.code, 0) << read.err;
  // The names come out in the library's order, not in that of --attr: "hold,fileattach" is shown
  // as "fileattach hold".
  EXPECT_NE(read.out.find("\nAttr:    fileattach hold exportpending\n"), std::string::npos)
      << read.out;
}

TEST_F(MsgTool, ReadShowsTheHeaderAndTheTextWithControlLines) {
  // Neither address has a point, so the text gets an INTL line and no FMPT, even though both lie
  // in zone 2.
  ASSERT_EQ(Post("Sysop", "hello\n",
                 {"--kind", "net", "--orig", "2:280/1", "--dest", "2:280/2", "--subject", "hi",
                  "--attr", "local"})
                .code,
            0);
  ToolRun read = Tool({"read", Area(), "1"});
  ASSERT_EQ(read.code, 0) << read.err;
  EXPECT_EQ(read.out,
            "Number:  1\n"
            "From:    Jan Sender (2:280/1)\n"
            "To:      Sysop (2:280/2)\n"
            "Subject: hi\n"
            "Date:    03-15-94 09:05\n"
            "Attr:    local exportpending\n"
            "Replies: to 0, first 0, next 0\n"
            "\n"
            "^AINTL 2:280/2 2:280/1\n"
            "hello\n");
}

TEST_F(MsgTool, ListFindAndDelete) {
  ASSERT_EQ(Post("Sysop", "a\n").code, 0);
  ASSERT_EQ(Post("Someone", "b\n").code, 0);
  // Addressed to the same name as messages 1 and 4 but already received, so find must pass over
  // it.
  ASSERT_EQ(Post("SYSOP", "c\n", {"--attr", "received"}).code, 0);
  ASSERT_EQ(Post("sysop", "d\n").code, 0);

  ToolRun list = Tool({"list", Area()});
  ASSERT_EQ(list.code, 0) << list.err;
  // The two spaces at the end of each line stand before the subject, which is empty here.
  EXPECT_EQ(list.out,
            "1  03-15-94 09:05  Jan Sender -> Sysop  \n"
            "2  03-15-94 09:05  Jan Sender -> Someone  \n"
            "3  03-15-94 09:05  Jan Sender -> SYSOP  \n"
            "4  03-15-94 09:05  Jan Sender -> sysop  \n");

  ToolRun found = Tool({"find", Area(), "SysOp"});
  ASSERT_EQ(found.code, 0) << found.err;
  // The search for "SysOp" matches "Sysop" and "sysop", so case does not count. Message 3 is
  // missing because of its received attribute, not its spelling.
  EXPECT_EQ(found.out,
            "1  03-15-94 09:05  Jan Sender -> Sysop  \n"
            "4  03-15-94 09:05  Jan Sender -> sysop  \n");
  // With two names, a message to either one is found: no message is for "nobody", and number 2 is
  // for "Someone".
  ToolRun either = Tool({"find", Area(), "nobody", "someone", "--json"});
  EXPECT_NE(either.out.find("\"number\":2,"), std::string::npos) << either.out;

  ASSERT_EQ(Tool({"delete", Area(), "2"}).code, 0);
  EXPECT_FALSE(dir_.Has("net/2.msg"));
  ToolRun after = Tool({"list", Area(), "--json"});
  // The JSON list has one object per line, so counting line ends counts messages: four posted less
  // one deleted. The check below shows that the number 2 is left free and the later messages are
  // not renumbered into it.
  EXPECT_EQ(std::count(after.out.begin(), after.out.end(), '\n'), 3);
  EXPECT_EQ(after.out.find("\"number\":2,"), std::string::npos);
}

// Intra-zone netmail as another program writes it: nets and nodes in the header, no INTL line.
TEST_F(MsgTool, NetmailWithoutIntlReadsInTheZoneGiven) {
  std::string header(190, '\0');
  header.replace(0, 4, "Ann");
  header.replace(36, 5, "mirt");
  header.replace(144, 19, "04 Mar 03  20:00:00");
  // Stores a 16-bit number with the low byte first: 200 becomes C8h 00h.
  const auto put16 = [&header](size_t at, uint16_t value) {
    header[at] = static_cast<char>(value & 0xFF);
    header[at + 1] = static_cast<char>(value >> 8);
  };
  put16(166, 5);    // destination node
  put16(168, 10);   // origin node
  put16(172, 200);  // origin net
  put16(174, 200);  // destination net
  dir_.Write("net/1.msg", header + std::string("+FOO\r\0", 6));
  // The file is the same in both cases and names no zone. Net and node come from its header, and
  // the zone of both addresses comes from --zone, or is 1 without it.
  const struct {
    std::vector<std::string> zone;
    const char* addresses;
  } cases[] = {
      {{}, "\"orig\":\"1:200/10\",\"dest\":\"1:200/5\""},
      {{"--zone", "2"}, "\"orig\":\"2:200/10\",\"dest\":\"2:200/5\""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"read", Area(), "1", "--json"};
    args.insert(args.end(), c.zone.begin(), c.zone.end());
    const ToolRun run = Tool(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find(c.addresses), std::string::npos) << run.out;
  }
}

TEST_F(MsgTool, LastReadIsStoredAndShown) {
  // lastread does not create an area, so the folder must be there first. It may be empty: 10 is
  // stored although there is no message 10.
  dir_.MakeDir("net");
  ASSERT_EQ(Tool({"lastread", Area(), "3", "10"}).code, 0);
  EXPECT_EQ(Tool({"lastread", Area(), "3"}).out, "10\n");
  // Nothing was stored for user 1, and the number stored for user 3 must not show up here.
  EXPECT_EQ(Tool({"lastread", Area(), "1"}).out, "0\n");
}

// JAM keeps the user number in UserID (all 32 bits) and, given --user, the name's CRC in UserCRC,
// by which other readers find the record.
// Control lines ahead of a posted text are kept where other programs look for them: Squish's
// control information and JAM's subfields, not the text; read shows them ahead of the text.
TEST_F(MsgTool, PostedControlLinesGoToTheControlAreaAndReadBack) {
  // The literal is split before CHRS because C is a hexadecimal digit: "\x01C" would be read as
  // one escape. The NOTE line comes after ordinary text, so it has to stay in the text while the
  // three lines ahead of it move to the control area.
  const std::string text = "\x01MSGID: 2:250/1 1234abcd\r\n\x01PID: Poster 1\n\x01" "CHRS: CP437 2\n"
                           "Hello\n\x01NOTE: in the text\n";
  const std::string squish = "S" + dir_.Path() + "/sq/base";
  const std::string jam = "J" + dir_.Path() + "/jam/base";
  for (const std::string& area : {squish, jam}) {
    ASSERT_EQ(Tool({"post", area}, text).code, 0) << area;
    const ToolRun read = Tool({"read", area, "1"});
    ASSERT_EQ(read.code, 0) << read.err;
    // The header ends at the first empty line, and the 2 skips its two line ends.
    const std::string shown = read.out.substr(read.out.find("\n\n") + 2);
    EXPECT_EQ(shown,
              "^AMSGID: 2:250/1 1234abcd\n^APID: Poster 1\n^ACHRS: CP437 2\nHello\n"
              "^ANOTE: in the text\n")
        << area;
  }
  // Squish holds the control lines one after the other without line ends, closed by one zero byte.
  // The length is given because the literal would otherwise stop before that zero: 24 + 14 + 14 +
  // 1 = 53.
  const std::string control("\x01MSGID: 2:250/1 1234abcd\x01PID: Poster 1\x01" "CHRS: CP437 2\0", 53);
  const std::string sqd = dir_.Read("sq/base.sqd");
  const size_t at = sqd.find(control + "Hello\r\x01NOTE: in the text\r");
  ASSERT_NE(at, std::string::npos);
  // The frame's control length, 20 bytes into the frame header (which is 28 bytes before the
  // 238-byte message header record).
  const size_t frame = at - 238 - 28;
  // Compares only the low byte of the length, which is enough for a value of 53.
  EXPECT_EQ(static_cast<unsigned char>(sqd[frame + 20]), control.size());
  EXPECT_EQ(dir_.Read("jam/base.jdt"), "Hello\r\x01NOTE: in the text\r");
  const std::string jhr = dir_.Read("jam/base.jhr");
  // A JAM subfield starts with its type and the length of its data, low byte first: type 4 for the
  // message id with 10h = 16 bytes, type 7 for the program id with 8. The label "MSGID: " itself
  // is not stored. The literal is split after the zeros because "\0" followed by the digit 2 would
  // be read as one octal escape.
  EXPECT_NE(jhr.find(std::string("\x04\0\0\0\x10\0\0\0" "2:250/1 1234abcd", 24)), std::string::npos);
  EXPECT_NE(jhr.find(std::string("\x07\0\0\0\x08\0\0\0" "Poster 1", 16)), std::string::npos);
}

TEST_F(MsgTool, JamLastReadTakesAUserNameAndKeysOf32Bits) {
  const std::string jam = "J" + dir_.Path() + "/jam/base";
  ASSERT_EQ(Tool({"post", jam}, "text\n").code, 0);
  // 4294967295 is FFFFFFFFh, the largest user number that fits in 32 bits.
  ASSERT_EQ(Tool({"lastread", jam, "4294967295", "7", "--user", "Jan Sender"}).code, 0);
  // CRC-32 of "jan sender", started at FFFFFFFFh and not inverted: 75B6F6AEh.
  EXPECT_EQ(dir_.Read("jam/base.jlr"),
            std::string("\xAE\xF6\xB6\x75\xFF\xFF\xFF\xFF\x07\0\0\0\x07\0\0\0", 16));
  EXPECT_EQ(Tool({"lastread", jam, "4294967295"}).out, "7\n");
  // User number 12 has no record. The one stored above is found by the name's CRC, which is taken
  // in lower case, so JAN SENDER leads to the same record.
  EXPECT_EQ(Tool({"lastread", jam, "12", "--user", "JAN SENDER"}).out, "7\n");
  // One more than 32 bits hold. It is refused as a usage error and not wrapped round to 0.
  const ToolRun tooLarge = Tool({"lastread", jam, "4294967296", "1"});
  EXPECT_EQ(tooLarge.code, 2);
  EXPECT_EQ(tooLarge.err, "msgtool: usage: msgtool lastread AREAID KEY [NUMBER] [--user NAME]\n");
}

// A text longer than the format holds is stored cut, and the post says so and fails; Squish
// keeps any length.
TEST_F(MsgTool, APostCutToTheFormatsLimitFails) {
  // More than the 16000 bytes an Ezycom message holds.
  const std::string text(20000, 'x');
  const std::string ezycom = "E0012" + dir_.Path() + "/ezy/";
  const ToolRun cut = Tool({"post", ezycom}, text);
  EXPECT_EQ(cut.code, 1);
  // The status is 1, yet the message is in the base with its shortened text, so the line has to
  // name its number.
  EXPECT_NE(cut.err.find("msgtool: the text was cut to the most a message holds; message 1 is stored: "), std::string::npos);
  EXPECT_NE(cut.err.find("at most 16000 bytes"), std::string::npos);
  // The base can still be opened and listed after the cut post.
  EXPECT_EQ(Tool({"list", ezycom}).code, 0);
  const std::string squish = "S" + dir_.Path() + "/sq/base";
  dir_.MakeDir("sq");
  EXPECT_EQ(Tool({"post", squish}, text).code, 0);
}

// Ezycom's lastcomb.bbs lies in the message base folder; without the size of a user's record only
// user 0's word has a place, and any other user's is refused with the code.
TEST_F(MsgTool, EzycomLastReadFailsWhereAKeyHasNoPlace) {
  const std::string ezycom = "E0012" + dir_.Path() + "/ezy/";
  ASSERT_EQ(Tool({"post", ezycom}, "text\n").code, 0);
  ASSERT_EQ(Tool({"lastread", ezycom, "0", "5"}).code, 0);
  EXPECT_TRUE(dir_.Has("ezy/lastcomb.bbs"));
  EXPECT_EQ(Tool({"lastread", ezycom, "0"}).out, "5\n");
  // Both forms must fail for user 1. Reading reports the error as well, and does not print 0 as if
  // the user had read nothing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"lastread", ezycom, "1", "5"}, {"lastread", ezycom, "1"}}) {
    const ToolRun run = Tool(args);
    // The system passes on only the low eight bits of an exit status: 5002 - 19 * 256 = 138. The
    // full code stands in the error line.
    EXPECT_EQ(run.code, 5002 % 256);
    EXPECT_EQ(run.out, "");
    // Four arguments are the form that stores a number, three the form that reads it.
    EXPECT_EQ(run.err, std::string("msgtool: ") + (args.size() == 4 ? "storing" : "reading") +
                           " the last-read number of 1 failed: find the record of user 1 (the "
                           "record size is not set: only user 0's is known) in " +
                           dir_.Path() + "/ezy/lastcomb.bbs: error 5002 (error 5002)\n");
  }
}

TEST_F(MsgTool, HelpAndVersion) {
  ToolRun help = Tool({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: msgtool list AREAID", 0), 0u) << help.out;
  ToolRun shown = Tool({"--version"});
  EXPECT_EQ(shown.code, 0);
  EXPECT_EQ(shown.out, version::VersionLine("msgtool") + "\n");
}

// Usage errors exit 2, as in every program of the system; a message or an area that is not
// there exits 1.
TEST_F(MsgTool, FailuresGiveOneLineAndACode) {
  // The folder exists but is empty, so read and delete get as far as looking for message 5 and do
  // not stop at a missing area.
  dir_.MakeDir("net");
  const std::string net = "F" + dir_.Path() + "/net/";
  const std::string hudson = "H1" + dir_.Path() + "/hudson/";
  // Status 1 marks a command line that was understood but could not be carried out, status 2 one
  // that was wrong. In the case with run/stdin the path leads through the file that Tool itself
  // writes, so no folder can be made there and the area does not open.
  const struct {
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {{"read", net, "5"},
       1,
       "msgtool: no message 5 in " + net + " (msgtool list " + net +
           " shows the numbers it holds)"},
      {{"delete", net, "5"}, 1, "msgtool: no message 5 in "},
      {{"list", "Q" + dir_.Path()},
       2,
       "msgtool: cannot open message area Q" + dir_.Path() +
           ": an area id begins with F (*.MSG), J (JAM), H (Hudson), S (Squish) or E (Ezycom)"},
      {{"post", hudson},
       2,
       "msgtool: cannot open message area " + hudson +
           ": H1: a Hudson board is written with three digits, 001 to 200 (H001 for board 1)"},
      {{"post", "F" + dir_.Path() + "/run/stdin/"}, 1, "msgtool: cannot open message area F"},
      {{"post", net, "--attr", "deleted"}, 2, "msgtool: no attribute \"deleted\" can be set"},
      {{"post", net, "--kind", "fast"}, 2, "msgtool: --kind is local, echo or net"},
      {{"post", net, "--dest", "1:x/3"}, 2, "msgtool: --dest 1:x/3 is no address"},
      {{"list", net, "--colour", "red"}, 2, "msgtool: unknown option --colour"},
      {{"read", net}, 2, "msgtool: usage: msgtool read"},
      {{"show", net}, 2, "msgtool: unknown command show\nusage: msgtool list"},
      {{}, 2, "msgtool: no command\nusage: msgtool list"},
      {{"list", net, "--zone", "0"}, 2, "msgtool: --zone needs a zone number from 1 to 65535"},
      {{"post", net, "--max", "65536"},
       2,
       "msgtool: --max needs a number of messages from 0 (no limit) to 65535"},
  };
  for (const auto& c : cases) {
    // The case without arguments has no args[0] to show, hence the test for empty.
    SCOPED_TRACE((c.args.empty() ? "" : c.args[0]) + " " + c.message);
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, c.code);
    // rfind from position 0 matches only at the start, so message needs to hold just the beginning
    // of the error text; the usage text may follow it.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
  }
  // The post to the badly written Hudson board was refused before anything was created.
  EXPECT_FALSE(dir_.Has("hudson"));
  const ToolRun help = Tool({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("lastread prints the number of the last message user KEY has read"),
            std::string::npos);
  EXPECT_NE(help.out.find("; 2 for a usage error;"), std::string::npos) << help.out;
}

// Texts are code page 437: a UTF-8 terminal reads and types them in UTF-8, a character the code
// page lacks is stored as '?' and counted; another locale gets the bytes as they are.
TEST_F(MsgTool, TextsAreShownAndTypedInTheLocalesCharacterSet) {
  const std::string utf8 = "C.UTF-8";
  // The euro sign stands once in the sender's name and once in the text, which makes the 2
  // characters reported below. The other letters beyond ASCII have a place in code page 437.
  // Replacing characters does not make the post fail.
  const ToolRun posted =
      Tool({"post", Area(), "--from", "\xE2\x82\xAC Sender", "--to", "J\xC3\xB6rg", "--subject",
            "PELK 1.2\xCE\xB1", "--date", "03-15-94", "--time", "09:05"},
           "M\xC3\xBCller \xC3\x9F \xE2\x82\xAC\n", utf8);
  ASSERT_EQ(posted.code, 0) << posted.err;
  EXPECT_EQ(posted.out, "1\n");
  EXPECT_EQ(posted.err, "msgtool: message 1 has '?' for 2 characters that code page 437 lacks\n");
  const std::string stored = dir_.Read("net/1.msg");
  // *.MSG keeps the sender's name at 0 and the addressee's at 36.
  EXPECT_EQ(stored.substr(0, 9), std::string("? Sender\0", 9));
  EXPECT_EQ(stored.substr(36, 5), std::string("J\x94rg\0", 5));
  // In code page 437 81h is u with diaeresis and E1h the sharp s; the euro sign has become '?'.
  EXPECT_NE(stored.find("M\x81ller \xE1 ?"), std::string::npos);

  EXPECT_EQ(Tool({"list", Area()}, "", utf8).out,
            "1  03-15-94 09:05  ? Sender -> J\xC3\xB6rg  PELK 1.2\xCE\xB1\n");
  // The same message in the C locale: the stored bytes 94h and E0h come out unconverted.
  EXPECT_EQ(Tool({"list", Area()}, "", "C").out,
            "1  03-15-94 09:05  ? Sender -> J\x94rg  PELK 1.2\xE0\n");
  const ToolRun read = Tool({"read", Area(), "1"}, "", utf8);
  EXPECT_NE(read.out.find("\nM\xC3\xBCller \xC3\x9F ?\n"), std::string::npos) << read.out;
  // The name typed in UTF-8 has to be converted before the search, since the stored name holds the
  // byte 94h.
  EXPECT_NE(Tool({"find", Area(), "j\xC3\xB6rg"}, "", utf8).out.find("1  03-15-94"),
            std::string::npos);
  // JSON stays UTF-8 even where plain output passes the raw bytes.
  EXPECT_NE(Tool({"list", Area(), "--json"}, "", "C").out.find("\"to\":\"J\xC3\xB6rg\""),
            std::string::npos);
  // A plain ASCII post says nothing of replacements.
  EXPECT_EQ(Tool({"post", Area(), "--from", "Ann"}, "hello\n", utf8).err, "");
}

// A base post creates keeps a maximum of messages (200 unless --max says otherwise); the post that
// first removes the oldest for a new one says so, and the later ones go on without a word.
TEST_F(MsgTool, APostPastTheMaximumSaysOnceThatTheOldestWasRemoved) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    int maximum;
  } cases[] = {{"default", {}, 200},
               {"max3", {"--max", "3"}, 3},
               {"max1", {"--max", "1"}, 1},
               {"unlimited", {"--max", "0"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string area = "S" + dir_.Path() + "/" + c.name + "/base";
    // Two posts past the maximum: the first must bring the notice and the second must not. For 3
    // that is five posts, with the notice at the fourth. The unlimited base gets 202, to go beyond
    // the default of 200.
    const int posts = (c.maximum == 0 ? 200 : c.maximum) + 2;
    for (int i = 1; i <= posts; ++i) {
      std::vector<std::string> args = {"post", area};
      args.insert(args.end(), c.options.begin(), c.options.end());
      const ToolRun run = Tool(args, "text\n");
      ASSERT_EQ(run.code, 0) << run.err;
      // Numbers go on counting after the oldest message is removed: with a maximum of 3 the fourth
      // post still prints 4.
      EXPECT_EQ(run.out, std::to_string(i) + "\n");
      // The test for 0 is needed because an unlimited base would otherwise expect the notice at
      // its first post, where i is 0 + 1.
      const std::string notice = i == c.maximum + 1 && c.maximum != 0
                                     ? "msgtool: the area keeps at most " +
                                           std::to_string(c.maximum) +
                                           (c.maximum == 1 ? " message" : " messages") +
                                           "; the oldest was removed (post --max N "
                                           "creates a base that keeps N, 0 for all; see "
                                           "msgtool(1))\n"
                                     : "";
      ASSERT_EQ(run.err, notice) << "post " << i;
    }
    const ToolRun listed = Tool({"list", area});
    const int kept = c.maximum == 0 ? posts : c.maximum;
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), kept);
  }
}

// Only post makes a missing area; the other commands say so in one line and touch nothing.
TEST_F(MsgTool, AMissingAreaIsReportedAndNotCreated) {
  const std::string jam = "J" + dir_.Path() + "/typo/base";
  const std::string hudson = "H001" + dir_.Path() + "/typo/";
  // Covers each command but post, lastread in both its forms, and three kinds of area.
  const std::vector<std::vector<std::string>> commands = {
      {"list", jam},        {"read", jam, "1"},     {"find", jam, "Sysop"},
      {"delete", jam, "1"}, {"lastread", jam, "1"}, {"lastread", jam, "1", "5"},
      {"list", hudson},     {"list", Area()}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "msgtool: no message area at " + args[1] + "\n");
    EXPECT_EQ(run.out, "");
    // Checked after each command, so the trace names the one that created a folder.
    EXPECT_FALSE(dir_.Has("typo"));
    EXPECT_FALSE(dir_.Has("net"));
  }
}

TEST_F(MsgTool, AFailureNamesTheOperationTheFileAndTheError) {
  const std::string area = "J" + dir_.Path() + "/jam/base";
  ASSERT_EQ(Tool({"post", area}, "text\n").code, 0);
  // A folder where the text file should be: the open is refused.
  std::filesystem::remove(dir_ / "jam/base.jdt");
  dir_.MakeDir("jam/base.jdt");
  const ToolRun run = Tool({"list", area});
  // The status is 1, as for other areas that do not open; the error number 5 appears only in the
  // text.
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "msgtool: cannot open message area " + area + ": open " + dir_.Path() +
                         "/jam/base.jdt: error 5 (access denied)\n");
}

}  // namespace
}  // namespace msgtool
