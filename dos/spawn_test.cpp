/*
 * Runs real programs through Spawn and judges them by their exit status and by the files their
 * output was sent to. The programs (sh, cat, true) are found along PATH, and one test reads /proc,
 * so the tests need a Linux system. The failure cases follow the order in which Spawn works: it
 * locates the program, checks the working folder, then opens the redirections.
 */
#include "dos/spawn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

TEST(Spawn, RunsWithArgumentsAndRedirectsOutput) {
  TestDir dir;
  Redirections r;
  r.output = dir / "Out.Txt";
  r.error = dir / "err.txt";
  int status = -1;
  // No shell reads the arguments: the quote and the ";" reach the program as they are.
  ASSERT_EQ(Spawn("sh", {"-c", "echo \"$0\" \"$1\"; echo oops >&2; exit 3", "a b", "'; x"}, r,
                  "", status).Code(),
            kOk);
  EXPECT_EQ(status, 3);
  // After `sh -c` and its script, the next words become $0 and $1, so "a b" arrives as one
  // argument despite its space.
  EXPECT_EQ(dir.Read("Out.Txt"), "a b '; x\n");
  EXPECT_EQ(dir.Read("err.txt"), "oops\n");

  r.output = dir / "OUT.TXT";  // the same file, whatever the case
  r.appendOutput = true;
  ASSERT_EQ(Spawn("sh", {"-c", "echo more"}, r, "", status).Code(), kOk);
  EXPECT_EQ(dir.Read("Out.Txt"), "a b '; x\nmore\n");

  r.appendOutput = false;
  // Equal texts make standard error a duplicate of standard output, with one shared file position.
  // Two separate opens would each start at 0, and "two" would overwrite "one".
  r.error = r.output;
  ASSERT_EQ(Spawn("sh", {"-c", "echo one; echo two >&2"}, r, "", status).Code(), kOk);
  EXPECT_EQ(dir.Read("Out.Txt"), "one\ntwo\n");
}

TEST(Spawn, InputFromNullOrAFile) {
  TestDir dir;
  dir.Write("in.txt", "from a file\n");
  Redirections r;
  r.output = dir / "out.txt";
  int status = -1;
  // With no input named, cat reads /dev/null and ends at once instead of waiting on the caller's
  // input.
  ASSERT_EQ(Spawn("cat", {}, r, "", status).Code(), kOk);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("out.txt"), "");
  r.input = dir / "IN.TXT";
  ASSERT_EQ(Spawn("cat", {}, r, "", status).Code(), kOk);
  EXPECT_EQ(dir.Read("out.txt"), "from a file\n");
}

TEST(Spawn, TheChildSeesNoFileTheCallerHasOpen) {
  TestDir dir;
  dir.Write("secret.dat", "x");
  File open;
  ASSERT_EQ(open.Open(dir / "secret.dat", Access::kRead).Code(), kOk);
  Redirections r;
  r.output = dir / "fds.txt";
  int status = -1;
  ASSERT_EQ(
      Spawn("sh", {"-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done"}, r, "", status).Code(),
      kOk);
  std::string fds = dir.Read("fds.txt");
  // Finding the output file proves that the listing worked; an empty one would pass the next check
  // for nothing.
  EXPECT_NE(fds.find("fds.txt"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("secret.dat"), std::string::npos) << fds;
}

// The child works in the folder given; the caller's folder stays, and the caller's relative names
// (the program's, the redirections') still count from it.
TEST(Spawn, TheChildStartsInTheWorkingFolderTheCallerStaysWhereItIs) {
  TestDir dir;
  dir.MakeDir("Work");
  dir.MakeDir("bin");
  dir.Write("bin/where", "#!/bin/sh\npwd\n");
  // Spawn refuses a file without execute permission before it tries to start it.
  ASSERT_EQ(chmod((dir / "bin/where").c_str(), 0755), 0);
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  Redirections r;
  r.output = "out.txt";
  int status = -1;
  // All three names are relative to the caller's folder. The child enters Work before it loads the
  // program, so "bin/where" is found only because Spawn has made it absolute by then.
  const int code = Spawn("bin/where", {}, r, "WORK", status).Code();
  char during[4096];
  const bool readable = getcwd(during, sizeof during) != nullptr;
  ASSERT_EQ(chdir(before), 0);
  EXPECT_EQ(code, kOk);
  EXPECT_EQ(status, 0);
  // The newline belongs to what pwd prints, not to a file name.
  EXPECT_EQ(dir.Read("out.txt"), dir / "Work\n");
  ASSERT_TRUE(readable);
  EXPECT_EQ(std::string(during), dir.Path());
}

TEST(Spawn, Failures) {
  TestDir dir;
  dir.Write("plain.txt", "not a program");
  Redirections r;
  int status = -1;
  // Each failure names what was missing: the program, the working folder or the redirection.
  EXPECT_EQ(Spawn("no-such-program-here", {}, r, "", status).Message(),
            "run no-such-program-here: error 2 (file not found)");
  EXPECT_EQ(Spawn(dir / "missing", {}, r, "", status).Code(), kFileNotFound);
  // The file exists but may not be executed, hence access denied and not file not found.
  EXPECT_EQ(Spawn(dir / "plain.txt", {}, r, "", status).Code(), kAccessDenied);
  r.output = dir / "nodir/out.txt";
  EXPECT_EQ(Spawn("true", {}, r, "", status).Message(),
            "open " + r.output + ": error 3 (path not found)");
  r.output.clear();
  EXPECT_EQ(Spawn("true", {}, r, dir / "nodir", status).Message(),
            "find folder " + (dir / "nodir") + ": error 3 (path not found)");
  EXPECT_EQ(Spawn("true", {}, r, dir / "plain.txt", status).Code(), kPathNotFound);
  // Input is opened without creating it, so a missing file fails, while a missing output file
  // would be made.
  r.input = dir / "missing.txt";
  EXPECT_EQ(Spawn("true", {}, r, "", status).Code(), kFileNotFound);
}

TEST(Spawn, ASignalGivesItsNumberAbove128) {
  Redirections r;
  int status = -1;
  ASSERT_EQ(Spawn("sh", {"-c", "kill -TERM $$"}, r, "", status).Code(), kOk);
  // The child did start, so Spawn succeeds and the signal shows only in the status: SIGTERM is 15,
  // giving 143.
  EXPECT_EQ(status, 128 + 15);
}

TEST(FindOnPath, FindsExecutablesOnly) {
  std::string sh = FindOnPath("sh");
  EXPECT_FALSE(sh.empty());
  // The folder depends on the machine's PATH, so only the end of the name is checked.
  EXPECT_EQ(sh.back(), 'h');
  EXPECT_EQ(FindOnPath("no-such-program-here"), "");
}

}  // namespace
}  // namespace dos
