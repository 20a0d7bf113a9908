/*
 * Runs real shell scripts from a temporary folder to pin down the status words, the redirections
 * and the program search. The scripts echo their arguments or exit with a given code, so the tests
 * see what the child received and what came back. COMSPEC, PATH and the drive variable are set per
 * test, because the lookups read the environment at each call.
 */
#include "pelk/run_swapped.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dos/scoped_env.h"
#include "dos/test_dir.h"

namespace pelk {
namespace {

// A shell script the test can run by path.
std::string Script(const dos::TestDir& dir, const std::string& name, const std::string& body) {
  dir.Write(name, "#!/bin/sh\n" + body + "\n");
  // Without the execute bits a start fails, as the "plain" file in StatusWords shows with error 5.
  chmod((dir / name).c_str(), 0755);
  return dir / name;
}

TEST(RunSwapped, StatusWords) {
  dos::TestDir dir;
  const std::string exits = Script(dir, "exits", "exit \"$1\"");
  const std::string echoes = Script(dir, "echoes", "echo \"$@\"; echo oops >&2");
  dir.Write("plain", "not executable");
  // The redirection rows separate two failures: a file that cannot be opened adds its error,
  // 0x0603 for a missing folder and 0x0602 for a missing file, while a malformed redirection gives
  // 0x0600 alone, before a file is opened.
  struct Case {
    std::string program;
    std::vector<std::string> args;
    uint16_t status;
  } cases[] = {
      {exits, {"0"}, 0x0000},
      {exits, {"7"}, 0x0007},
      {exits, {"300"}, 300 & 0xFF},  // only a byte of the exit code survives
      {dir / "missing", {}, kProgramNotFound},
      {"no-such-archiver-anywhere", {}, kProgramNotFound},
      {dir / "nodir/prog", {}, kDirectoryNotFound},
      {dir / "ex*ts", {}, kBadProgramName},
      {dir / "exit?", {}, kBadProgramName},
      {dir.Path() + "/", {}, kBadProgramName},
      {"Q:\\prog", {}, kBadDrive},
      {"", {}, kNoCommandProcessor},
      {dir / "plain", {}, kStartFailed | 5},
      {echoes, {">", dir / "nodir/out.txt"}, kRedirectionFailed | 3},
      {echoes, {"<" + dir / "missing.txt"}, kRedirectionFailed | 2},
      {echoes, {">"}, kRedirectionFailed},
      {echoes, {">" + dir / "a", ">" + dir / "b"}, kRedirectionFailed},
  };
  // With COMSPEC gone the search falls back to COMMAND.COM along PATH, so the empty name's row
  // holds only where PATH has none.
  dos::ScopedEnv noComspec("COMSPEC", nullptr);
  dos::ScopedEnv noDrive("DOS_DRIVE_Q", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(RunSwapped(c.program, c.args, ""), c.status);
  }
}

TEST(RunSwapped, RedirectionsTakenOutOfTheArguments) {
  dos::TestDir dir;
  const std::string echoes = Script(dir, "echoes", "echo \"$@\"; echo oops >&2");
  // The name is given once attached to its operator and once as the next argument; both forms must
  // vanish, leaving "x" and "y".
  ASSERT_EQ(
      RunSwapped(echoes, {"x", ">" + dir / "out.txt", "y", ">&", dir / "err.txt"}, ""), 0);
  EXPECT_EQ(dir.Read("out.txt"), "x y\n");
  EXPECT_EQ(dir.Read("err.txt"), "oops\n");
  ASSERT_EQ(RunSwapped(echoes, {"z", ">>" + dir / "out.txt"}, ""), 0);
  EXPECT_EQ(dir.Read("out.txt"), "x y\nz\n");
  dir.Write("in.txt", "from input\n");
  const std::string cats = Script(dir, "cats", "cat");
  ASSERT_EQ(RunSwapped(cats, {"<", dir / "in.txt", ">", dir / "copy.txt"}, ""), 0);
  EXPECT_EQ(dir.Read("copy.txt"), "from input\n");
}

// Without a redirection the child's output goes nowhere, and a name from outside cannot become
// an option or a redirection.
TEST(RunSwapped, NamesStayNames) {
  dos::TestDir dir;
  // The brackets show where each argument ends, so "a b;c" is seen to arrive as one.
  const std::string echoes = Script(dir, "echoes", "for a; do echo \"[$a]\"; done");
  EXPECT_EQ(RunSwapped(echoes, {"quiet"}, ""), 0);
  ASSERT_EQ(RunSwapped(echoes, {NameArgument("-rf"), NameArgument(">x"), NameArgument("a b;c"),
                                ">" + dir / "out.txt"},
                       ""),
            0);
  EXPECT_EQ(dir.Read("out.txt"), "[./-rf]\n[./>x]\n[a b;c]\n");
  EXPECT_FALSE(dir.Has("x"));
}

TEST(FindProgram, AlongPathWithTheExtensionsTried) {
  dos::TestDir dir;
  Script(dir, "bin/tool", "exit 0");
  Script(dir, "bin/other.EXE", "exit 0");
  Script(dir, "bin/job.bat", "exit 0");
  Script(dir, "here", "exit 0");
  // The missing folder and the empty entry come before "bin" to show that neither ends the search.
  dos::ScopedEnv path("PATH", (dir.Path() + "/nowhere::" + dir.Path() + "/bin").c_str());
  struct Case {
    std::string name;
    int kind;
    std::string found;
  } cases[] = {
      {"tool", kProgram, dir / "bin/tool"},
      {"other", kProgram, dir / "bin/other.EXE"},
      {"job", kBatchFile, dir / "bin/job.BAT"},  // the name as tried; case does not matter
      {"job.BAT", kBatchFile, dir / "bin/job.BAT"},
      {"tool.exe", kNotFound, "tool.exe"},  // an extension given is not replaced
      {"here", kNotFound, "here"},          // not looked for in the current folder
      {dir / "here", kProgram, dir / "here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    EXPECT_EQ(FindProgram(name, false), c.kind);
    // Checked for the failures too: a name not found must come back unchanged.
    EXPECT_EQ(name, c.found);
  }
}

// COMSPEC's first word is the command processor and the rest its arguments; it runs batch files
// and empty program names.
TEST(FindCommandProcessor, FromComspec) {
  dos::TestDir dir;
  const std::string shell = Script(dir, "shell", "echo \"$@\"");
  // The leading blanks must be dropped and the path must end at the blank after it, so the
  // folder's own path may hold none of the delimiters.
  dos::ScopedEnv comspec("COMSPEC", ("  " + shell + " /E:1024").c_str());
  const CommandProcessor processor = FindCommandProcessor();
  EXPECT_TRUE(processor.found);
  EXPECT_EQ(processor.path, shell);
  EXPECT_EQ(processor.arguments, std::vector<std::string>{"/E:1024"});

  const std::string batch = Script(dir, "x.bat", "exit 9");
  ASSERT_EQ(RunSwapped(batch, {"T", ">" + dir / "out.txt"}, ""), 0);
  EXPECT_EQ(dir.Read("out.txt"), "/E:1024 /c " + batch + " T\n");

  // The blank cuts this value to a file "nothing" that does not exist, and the rest does not
  // rescue it.
  dos::ScopedEnv missing("COMSPEC", (dir / "nothing here").c_str());
  EXPECT_FALSE(FindCommandProcessor().found);
  EXPECT_EQ(RunSwapped(batch, {}, ""), kNoCommandProcessor);
}

}  // namespace
}  // namespace pelk
