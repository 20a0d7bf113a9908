// A file attach is only useful when the mail software sends it: Debian's crashmail scans a
// netmail folder written by this backend, the way the ticket processor writes its file attaches,
// and must leave a flow file for the link that names the attached file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/test_dir.h"
#include "fidoutil/date_text.h"
#include "msgbase/fido/fido_msg_base.h"

extern char** environ;

namespace msgbase {
namespace {

constexpr const char* kCrashmail = "/usr/bin/crashmail";

// crashmail's configuration: our system 2:280/1, one link 2:280/2 routed directly, the netmail
// folder as a *.msg area.
std::string Prefs(const dos::TestDir& dir) {
  const std::string d = dir.Path() + "/";
  return "SYSOP \"Test Sysop\"\n"
         "LOGFILE \"" +
         d +
         "crashmail.log\"\n"
         "LOGLEVEL 6\n"
         "DUPEFILE \"" +
         d +
         "dupes\" 200\n"
         "INBOUND \"" +
         d +
         "inbound\"\n"
         "OUTBOUND \"" +
         d +
         "outbound\"\n"
         "TEMPDIR \"" +
         d +
         "tmp\"\n"
         "CREATEPKTDIR \"" +
         d +
         "tmp\"\n"
         "PACKETDIR \"" +
         d +
         "outbound\"\n"
         "STATSFILE \"" +
         d +
         "crashmail.stats\"\n"
         "DEFAULTZONE 2\n"
         "AKA 2:280/1.0\n"
         "DOMAIN \"FidoNet\"\n"
         "NODE 2:280/2.0 \"\" \"\"\n"
         "NETMAIL \"NETMAIL\" 2:280/1.0 MSG \"" +
         d +
         "netmail\"\n"
         "AREA \"BAD\" 2:280/1.0 MSG \"" +
         d +
         "bad\"\n"
         "ROUTE \"2:280/2.0\" \"2:280/2.0\" 2:280/1.0\n";
}

int RunCrashmail(const dos::TestDir& dir) {
  std::string program = kCrashmail;
  std::string settings = "SETTINGS";
  std::string prefs = dir / "crashmail.prefs";
  std::string scan = "SCAN";
  char* argv[] = {program.data(), settings.data(), prefs.data(), scan.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, kCrashmail, &actions, nullptr, argv, environ) == 0)
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The ticket processor's file attach: private, kill after sending, file attached, local and hold.
void WriteFileAttach(FidoMsgBase& base, const std::string& file) {
  base.SetAreaKind(kNetmailArea);
  base.StartNewMessage();
  base.SetToName("Jan Link");
  base.SetFromName("Pelk 2.0");
  base.SetOrigAddr({2, 280, 1, 0});
  base.SetDestAddr({2, 280, 2, 0});
  base.SetSubject(file);
  base.SetLocal(true);
  base.SetSent(false);
  base.SetKillSent(true);
  base.SetFileAttach(true);
  base.SetDate(fido::ShortDateText());
  base.SetTime(fido::ShortTimeText());
  base.SetPrivate(true);
  base.SetAttribute(Attribute::kHold, true);
  ASSERT_EQ(base.WriteMessage(), 0);
}

TEST(Crashmail, SendsTheFileAttachOfANetmailFolder) {
  if (access(kCrashmail, X_OK) != 0) {
    GTEST_SKIP() << "crashmail is not installed (apt-get install crashmail); the file attach "
                    "was not checked against real mail software";
  }
  dos::TestDir dir;
  for (const char* sub : {"netmail", "outbound", "inbound", "tmp", "bad", "files"})
    dir.MakeDir(sub);
  dir.Write("crashmail.prefs", Prefs(dir));
  dir.Write("files/FOO.ZIP", "the file");

  FidoMsgBase base;
  base.SetAreaPath(dir / "netmail");
  ASSERT_EQ(base.OpenBase(), 0);
  // crashmail keeps 1.msg for itself and never exports it.
  base.SetAreaKind(kNetmailArea);
  base.StartNewMessage();
  base.SetToName("Sysop");
  base.SetSent(true);
  ASSERT_EQ(base.WriteMessage(), 0);
  WriteFileAttach(base, dir / "files/FOO.ZIP");
  ASSERT_EQ(base.GetMsgNumber(), 2);

  ASSERT_EQ(RunCrashmail(dir), 0) << dir.Read("crashmail.log");
  // BinkleyTerm flow files are named by net and node in hexadecimal: 280 = 0118h.
  std::vector<std::string> flowFiles;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "outbound")) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 12 && name.rfind("01180002.", 0) == 0 && name.substr(10) == "lo") {
      flowFiles.push_back(name);
    }
  }
  ASSERT_EQ(flowFiles.size(), 1u) << dir.Read("crashmail.log");
  EXPECT_NE(dir.Read("outbound/" + flowFiles[0]).find("FOO.ZIP"), std::string::npos)
      << dir.Read("outbound/" + flowFiles[0]);
}

}  // namespace
}  // namespace msgbase
