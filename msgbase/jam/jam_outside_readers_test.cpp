// Other JAM software reads what this backend writes, and this backend reads what other JAM
// software writes: an NNTP server serves a base written here, and a tosser fills a base read here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fidoutil/address.h"
#include "fidoutil/number_text.h"
#include "msgbase/jam/jam_test_base.h"

namespace msgbase::jam {
namespace {

// Checks the base format against foreign programs instead of this backend's own reader. One test
// stores messages through base_, runs a news server on that base in a private network namespace
// and compares the captured transcript, cut up by Lines and Articles, with what was stored. The
// other lets a tosser's tools build packets and toss them, then walks the resulting base with a
// JamMsgBase. Both start their programs through RunProgram, keep their working files under dir_,
// and are skipped where the programs are not installed.
constexpr const char* kJamNntpd = "/usr/sbin/jamnntpd";
constexpr const char* kCrashmail = "/usr/bin/crashmail";
constexpr const char* kCrashwrite = "/usr/bin/crashwrite";

// Runs the program with its standard output and error in `outputFile`; the exit code, or -1.
int RunProgram(const std::vector<std::string>& args, const std::string& outputFile) {
  pid_t pid = fork();
  if (pid == 0) {
    // The file is truncated on each run, so a caller that reads it back sees only the latest
    // program's output.
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    // argv points into the strings of args, which stay valid in the child until execvp replaces
    // it; execvp needs the null pointer at the end of the list.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A name without a slash, such as "unshare", is looked up in PATH; a full path is used as it
    // stands.
    execvp(argv[0], argv.data());
    // Reached only when execvp failed. _exit skips the exit handlers and the stdio buffers copied
    // from the test process, which would otherwise be written out a second time.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  // A program ended by a signal has no exit code and gives -1, so a check for 0 fails for it too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Cuts the text at LF and drops one CR before it. Empty lines are kept, because Articles finds the
// end of the headers by one: "a\r\n\r\nb" gives "a", "" and "b". A last line without LF still
// counts, and a final LF adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

struct Article {
  std::vector<std::string> headers;
  std::vector<std::string> body;
  std::string Header(const std::string& name) const {
    for (const std::string& h : headers) {
      // rfind with position 0 matches only at the start of the line, so a name inside another
      // header's text is not taken. The first match wins, and a header that is absent reads as "".
      if (h.rfind(name + ": ", 0) == 0) return h.substr(name.size() + 2);
    }
    return "";
  }
};

// The articles of an NNTP transcript: each "220" answer, its headers, and its body up to ".".
std::vector<Article> Articles(const std::string& transcript) {
  std::vector<Article> articles;
  std::vector<std::string> lines = Lines(transcript);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The server's greeting and its answers to GROUP and QUIT are passed over here.
    if (lines[i].rfind("220 ", 0) != 0) continue;
    Article a;
    // The first ++i steps off the "220" line and the loop stops on the blank line; the next loop's
    // ++i steps off that blank line in turn. Both loops also stop at the end of a transcript that
    // was cut short.
    for (++i; i < lines.size() && !lines[i].empty(); ++i) a.headers.push_back(lines[i]);
    for (++i; i < lines.size() && lines[i] != "."; ++i) a.body.push_back(lines[i]);
    articles.push_back(a);
  }
  return articles;
}

using JamOutsideReadersTest = JamBaseTest;

TEST_F(JamOutsideReadersTest, NntpServerServesEveryMessageAsWritten) {
  if (access(kJamNntpd, X_OK) != 0) {
    GTEST_SKIP() << "jamnntpd is not installed (Debian package jamnntpd:i386)";
  }
  // A trial run: creating a network namespace needs rights that a test environment may not grant.
  if (RunProgram({"unshare", "--net", "true"}, dir_ / "unshare.out") != 0) {
    GTEST_SKIP() << "cannot run jamnntpd without a network of its own (unshare --net failed)";
  }
  constexpr int kMessages = 12;
  base_.SetAreaKind(kEchoArea);
  // The number goes into every text field and into the date and time, so a message served under
  // the wrong number shows up. Message 1 is dated 03-11-26 10:01 and message 12 is dated 03-22-26
  // 10:12.
  for (int n = 1; n <= kMessages; ++n) {
    std::string number = fido::NumberText(n);
    base_.StartNewMessage();
    base_.SetFromName("Sender " + number);
    base_.SetToName("Receiver " + number);
    base_.SetSubject("Subject " + number);
    base_.SetOrigAddr({2, 250, 1, 0});
    base_.SetDate("03-" + fido::NumberText(10 + n) + "-26");
    base_.SetTime("10:" + fido::ZeroPad(n, 2));
    base_.WriteKludge("\x01MSGID: 2:250/1 " + fido::ZeroPad(n, 8));
    base_.WriteLine("Line one of " + number);
    base_.WriteLine("Second line of message " + number);
    ASSERT_EQ(base_.WriteMessage(), 0);
  }

  dir_.Write("groups", "TEST.AREA A 2:250/1 " + (dir_ / "MAIL/base") + "\n");
  dir_.Write("allow", "* * -\n");
  dir_.Write("users", "");
  // The doubled backslashes put the escapes \r and \n into the script as text; the shell's printf
  // turns them into the line ends when it sends the commands.
  std::string commands = "GROUP TEST.AREA\\r\\n";
  for (int n = 1; n <= kMessages; ++n) commands += "ARTICLE " + fido::NumberText(n) + "\\r\\n";
  commands += "QUIT\\r\\n";
  // Inside its own network namespace the server can only be reached over loopback.
  dir_.Write("serve.sh",
             "ip link set lo up || exit 2\n"
             "jamnntpd -p 5119 -g '" + (dir_ / "groups") + "' -a '" + (dir_ / "allow") +
                 "' -u '" + (dir_ / "users") + "' -x /etc/jamnntpd.xlat -l '" +
                 (dir_ / "jamnntpd.log") + "' -noecholog &\n"
             "server=$!\n"
             "trap 'kill $server' EXIT\n"
             "for i in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/5119) 2>/dev/null && break; "
             "sleep 0.1; done\n"
             "exec 3<>/dev/tcp/127.0.0.1/5119 || exit 3\n"
             "printf '" + commands + "' >&3\n"
             "timeout 20 cat <&3 > '" + (dir_ / "transcript") + "'\n");
  // The script tries the port up to 100 times, 0.1 seconds apart, since the server needs time to
  // start listening. It exits with 2 when loopback cannot be raised and with 3 when no connection
  // is made. The cat ends when the server closes the connection after QUIT, or fails after 20
  // seconds. The trap stops the server on each of these ways out once it has been started.
  ASSERT_EQ(RunProgram({"unshare", "--net", "bash", dir_ / "serve.sh"}, dir_ / "serve.out"), 0)
      << dir_.Read("serve.out") << dir_.Read("jamnntpd.log");

  std::vector<Article> articles = Articles(dir_.Read("transcript"));
  // Must be an ASSERT: the loop below indexes articles by message number. Articles come in the
  // order of the ARTICLE commands, so message n is at n - 1.
  ASSERT_EQ(articles.size(), static_cast<size_t>(kMessages)) << dir_.Read("transcript");
  for (int n = 1; n <= kMessages; ++n) {
    const Article& a = articles[n - 1];
    std::string number = fido::NumberText(n);
    EXPECT_EQ(a.Header("X-JAM-From"), "Sender " + number + " <2:250/1>");
    EXPECT_EQ(a.Header("X-JAM-To"), "Receiver " + number);
    EXPECT_EQ(a.Header("Subject"), "Subject " + number);
    EXPECT_EQ(a.Header("X-JAM-MSGID"), "2:250/1 " + fido::ZeroPad(n, 8));
    std::string date = a.Header("Date");
    // For message 1 this looks for "11 Mar 2026 10:01:00". The seconds are zero because SetTime
    // was given only hours and minutes, and a search leaves room for a weekday or zone around the
    // date.
    EXPECT_NE(date.find(fido::NumberText(10 + n) + " Mar 2026 10:" + fido::ZeroPad(n, 2) + ":00"),
              std::string::npos)
        << date;
    // Comparing the whole body also proves that the MSGID line was not stored as text.
    EXPECT_EQ(a.body, (std::vector<std::string>{"Line one of " + number,
                                                "Second line of message " + number}));
  }
}

TEST_F(JamOutsideReadersTest, BaseFilledByATosserIsReadCorrectly) {
  if (access(kCrashmail, X_OK) != 0 || access(kCrashwrite, X_OK) != 0) {
    GTEST_SKIP() << "crashmail is not installed (Debian package crashmail)";
  }
  for (const char* folder : {"in", "out", "tmp", "msg"}) dir_.MakeDir(folder);
  dir_.Write("crashmail.prefs",
             "SYSOP \"Sysop\"\n"
             "LOGFILE \"" + (dir_ / "crashmail.log") + "\"\n"
             "LOGLEVEL 1\n"
             "DUPEFILE \"" + (dir_ / "dupes") + "\" 200\n"
             "DUPEMODE IGNORE\n"
             "INBOUND \"" + (dir_ / "in") + "\"\n"
             "OUTBOUND \"" + (dir_ / "out") + "\"\n"
             "TEMPDIR \"" + (dir_ / "tmp") + "\"\n"
             "CREATEPKTDIR \"" + (dir_ / "tmp") + "\"\n"
             "PACKETDIR \"" + (dir_ / "out") + "\"\n"
             "STATSFILE \"" + (dir_ / "stats") + "\"\n"
             "DEFAULTZONE 2\n"
             "AKA 2:250/1.0\n"
             "DOMAIN \"FidoNet\"\n"
             "NODE 2:250/2.0 \"\" \"\"\n"
             "NETMAIL \"NETMAIL\" 2:250/1.0 JAM \"" + (dir_ / "msg/netmail") + "\"\n"
             "AREA \"BAD\" 2:250/1.0 JAM \"" + (dir_ / "msg/bad") + "\"\n"
             "AREA \"TEST.AREA\" 2:250/1.0 JAM \"" + (dir_ / "msg/test") + "\"\n"
             "EXPORT 2:250/2.0\n");
  constexpr int kMessages = 3;
  std::vector<std::string> writtenDates;
  for (int n = 1; n <= kMessages; ++n) {
    std::string number = fido::NumberText(n);
    dir_.Write("text", "Line one of " + number + "\nSecond line of message " + number + "\n");
    // Each call leaves a message in the inbound directory; nothing reaches the base until the TOSS
    // run below.
    ASSERT_EQ(RunProgram({kCrashwrite, "DIR", dir_ / "in", "FROMNAME", "Sender " + number, "FROMADDR",
                   "2:250/2", "TONAME", "Receiver " + number, "TOADDR", "2:250/1", "SUBJECT",
                   "Subject " + number, "AREA", "TEST.AREA", "ORIGIN", "Far away", "TEXT",
                   dir_ / "text", "PKTFROMADDR", "2:250/2", "PKTTOADDR", "2:250/1"},
                  dir_ / "crashwrite.out"),
              0)
        << dir_.Read("crashwrite.out");
    // The packet carries the writer's own clock: " Date: 22 Dec 26  14:18:02".
    std::string out = dir_.Read("crashwrite.out");
    size_t at = out.find(" Date: ");
    ASSERT_NE(at, std::string::npos) << out;
    // The label " Date: " is 7 characters long and the date and time after it take 19.
    writtenDates.push_back(out.substr(at + 7, 19));
  }
  ASSERT_EQ(RunProgram({kCrashmail, "SETTINGS", dir_ / "crashmail.prefs", "TOSS"}, dir_ / "toss.out"), 0)
      << dir_.Read("toss.out");

  JamMsgBase tossed;
  // The tosser was given "msg/test"; the name part is put in lower case when file names are built,
  // so "TEST" reaches the same files.
  tossed.SetAreaPath(dir_ / "msg/TEST");
  ASSERT_EQ(tossed.OpenBase(), 0);
  EXPECT_EQ(tossed.GetMsgCount(), kMessages);
  int n = 0;
  const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  for (tossed.SeekFirst(1); tossed.SeekFound(); tossed.SeekNext()) {
    ++n;
    // Stops a walk that delivers too many messages before writtenDates is indexed beyond its end.
    ASSERT_LE(n, kMessages);
    std::string number = fido::NumberText(n);
    tossed.ReadHeader();
    EXPECT_EQ(tossed.GetMsgNumber(), n);
    EXPECT_EQ(tossed.GetFromName(), "Sender " + number);
    EXPECT_EQ(tossed.GetToName(), "Receiver " + number);
    EXPECT_EQ(tossed.GetSubject(), "Subject " + number);
    EXPECT_EQ(tossed.GetOrigAddr(), (fido::FidoAddress{2, 250, 2, 0}));
    // "22 Dec 26  14:18:02" is 12-22-26 and 14:18.
    const std::string& written = writtenDates[n - 1];
    // Each month name takes three letters, so "Dec", found at 33, gives 33 / 3 + 1 = 12.
    int month = static_cast<int>(std::string(kMonths).find(written.substr(3, 3)) / 3 + 1);
    EXPECT_EQ(tossed.GetDate(), fido::ZeroPad(month, 2) + "-" + written.substr(0, 2) + "-" +
                                    written.substr(7, 2));
    // Character 11 is where the hours begin, after the date and two spaces; five characters leave
    // out the seconds, which GetTime does not give.
    EXPECT_EQ(tossed.GetTime(), written.substr(11, 5));
    tossed.StartReadText();
    std::vector<std::string> lines;
    bool sawMsgId = false;
    while (!tossed.EndOfText()) {
      std::string line = tossed.ReadLine(79);
      if (line.rfind("\x01MSGID: 2:250/2", 0) == 0) sawMsgId = true;
      // Control lines from the prelude start with \x01, SEEN-BY and PATH subfields included, so
      // what is collected is the message's visible text.
      if (!line.empty() && line[0] != '\x01') lines.push_back(line);
    }
    EXPECT_TRUE(sawMsgId);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Line one of " + number);
    EXPECT_EQ(lines[1], "Second line of message " + number);
    // Checked as the last line, not the third, so other lines between the text and the origin line
    // do no harm.
    EXPECT_EQ(lines.back(), " * Origin: Far away (2:250/2.0)");
  }
  // Catches a walk that ended early, which the checks inside the loop would not notice.
  EXPECT_EQ(n, kMessages);
}

}  // namespace
}  // namespace msgbase::jam
