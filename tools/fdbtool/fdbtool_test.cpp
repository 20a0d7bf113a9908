// fdbtool run over file databases written with the library's encoders, sound and damaged: what
// the program prints and answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <string_view>
#include <vector>

#include "ra/file_base_area_fixture.h"
#include "ra/file_base_record.h"
#include "version/version.h"

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace ra {
namespace {

// The code stays -1 when the program could not be started or did not exit by itself, so no
// expected exit status matches it.
struct ToolRun {
  int code = -1;
  std::string out;
  std::string err;
};

class FdbTool : public FdbArea12 {
 protected:
  // Runs build/bin/fdbtool in the locale `locale` (LC_ALL).
  ToolRun Tool(std::vector<std::string> args, const std::string& locale = "C") {
    // Goes in before any pointer is taken: an insertion moves the strings, and argv below points
    // into them. The path is complete because posix_spawn does not search PATH.
    args.insert(args.begin(), std::string(PELK_BIN_DIR) + "/fdbtool");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Both streams go to files, not pipes, so the child can't block on a full pipe while the test
    // waits for it to end.
    const std::string out = dir_ / "stdout", err = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The wanted LC_ALL replaces an inherited one instead of standing beside it; with two entries,
    // which one counts would be uncertain. The rest of the environment is passed on.
    std::vector<std::string> environment = {"LC_ALL=" + locale};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (!std::string_view(*variable).starts_with("LC_ALL=")) environment.push_back(*variable);
    }
    // Built only once the environment is complete, since a later push_back could move the strings
    // these pointers refer to.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ToolRun run;
    // posix_spawn answers 0 on success and an error number otherwise; in that case there is no
    // child to wait for.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      // A child ended by a signal has no exit status, and WEXITSTATUS would be meaningless for it.
      run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = dir_.Read("stdout");
    run.err = dir_.Read("stderr");
    return run;
  }
};

TEST_F(FdbTool, ListShowsEachFileAsATableAndAsJsonLines) {
  WriteSoundArea();
  ToolRun text = Tool({"list", Fdb(), "12"});
  EXPECT_EQ(text.code, 0) << text.err;
  // The row of BAR.ZIP keeps the two blanks after its CRC although no description follows; the
  // comparison is exact, so they count.
  EXPECT_EQ(text.out,
            "Area 12: 2 files\n"
            "FOO.ZIP              11  03-05-26  1a2b3c4d  Foo utility\n"
            "                                             version 2\n"
            "BAR.ZIP               3  03-05-26  1a2b3c4d  \n");
  ToolRun json = Tool({"list", Fdb(), "12", "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"area\":12,\"record\":1,\"name\":\"FOO.ZIP\",\"size\":11,\"date\":\"03-05-26\","
            "\"time\":\"09:05\",\"datetime\":\"2026-03-05T09:05:06\",\"crc\":\"1a2b3c4d\","
            "\"tag\":\"UTILS\",\"description\":[\"Foo utility\",\"version 2\"]}\n"
            "{\"area\":12,\"record\":2,\"name\":\"BAR.ZIP\",\"size\":3,\"date\":\"03-05-26\","
            "\"time\":\"09:05\",\"datetime\":\"2026-03-05T09:05:06\",\"crc\":\"1a2b3c4d\","
            "\"tag\":\"UTILS\",\"description\":[]}\n");
}

// Names and descriptions are code page 437: a UTF-8 terminal gets them in UTF-8, the columns
// kept; any other locale gets the bytes as stored.
TEST_F(FdbTool, TheListingIsShownInTheLocalesCharacterSet) {
  // 8Eh is one byte in code page 437 but two in UTF-8 (C3h 84h). The name takes 9 of its 13
  // columns, so 4 blanks follow in both locales; padding after the conversion would lose one.
  header_ = EncodeHeaderRecord(TestEntry("\x8EPFEL.ZIP", 11, 0));
  index_ = EncodeIndexRecord(TestEntry("\x8EPFEL.ZIP", 11, 0));
  text_ = EncodeDescription({"M\x81ller \xE1 1.2\xE0", "\xC4\xC4"});
  Flush();
  const std::string row = "PFEL.ZIP            11  03-05-26  1a2b3c4d  M";
  ToolRun utf8 = Tool({"list", Fdb(), "12"}, "C.UTF-8");
  EXPECT_EQ(utf8.out, "Area 12: 1 file\n\xC3\x84" + row + "\xC3\xBCller \xC3\x9F 1.2\xCE\xB1\n" +
                          std::string(45, ' ') + "\xE2\x94\x80\xE2\x94\x80\n");
  ToolRun plain = Tool({"list", Fdb(), "12"}, "C");
  EXPECT_EQ(plain.out, "Area 12: 1 file\n\x8E" + row + "\x81ller \xE1 1.2\xE0\n" +
                           std::string(45, ' ') + "\xC4\xC4\n");
  // JSON is UTF-8 in the C locale too, unlike the table.
  ToolRun json = Tool({"list", Fdb(), "12", "--json"}, "C");
  EXPECT_NE(json.out.find("\"name\":\"\xC3\x84PFEL.ZIP\""), std::string::npos) << json.out;
}

TEST_F(FdbTool, ControlCharactersOfADescriptionDoNotReachTheTerminal) {
  WriteSoundArea();
  // Put in front of the existing text, so the record whose description begins at offset 0 now
  // reads this one.
  text_ = EncodeDescription({"\x1b[31mRed\x7f"}) + text_;
  Flush();
  ToolRun text = Tool({"list", Fdb(), "12"});
  EXPECT_NE(text.out.find("1a2b3c4d  ^[[31mRed^?\n"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  ToolRun json = Tool({"list", Fdb(), "12", "--json"});
  // The expected piece stops before the 7Fh, so the test leaves open how JSON writes that byte.
  EXPECT_NE(json.out.find("\"description\":[\"\\u001b[31mRed"), std::string::npos) << json.out;
}

TEST_F(FdbTool, CheckAnswersOneWhenItFindsProblems) {
  // A database of one file comes first for the wording of the summary: "1 file" is singular, while
  // a count of 0 takes the plural.
  header_ = EncodeHeaderRecord(TestEntry("FOO.ZIP", 11, 0));
  index_ = EncodeIndexRecord(TestEntry("FOO.ZIP", 11, 0));
  text_ = EncodeDescription({"Foo"});
  Flush();
  EXPECT_EQ(Tool({"check", Fdb(), "12"}).out, "1 file, 0 problems\n");
  WriteSoundArea();
  ToolRun sound = Tool({"check", Fdb(), "12", "--files", dir_ / "files"});
  EXPECT_EQ(sound.code, 0);
  EXPECT_EQ(sound.out, "2 files, 0 problems\n");
  // Overwrites the last byte of the text file, which leaves a description without its end. The
  // records are untouched, so the summary still counts 2 files, now with 1 problem.
  text_.back() = 'x';
  Flush();
  ToolRun damaged = Tool({"check", Fdb(), "12"});
  EXPECT_EQ(damaged.code, 1);
  EXPECT_NE(damaged.out.find("description at 25 has no end"), std::string::npos);
  EXPECT_NE(damaged.out.find("2 files, 1 problem\n"), std::string::npos);
}

// A command line that makes no command exits 2, as in every program of the system.
TEST_F(FdbTool, UsageErrorsAndAMissingAreaSayWhatIsWrong) {
  // Each err is only a piece that must occur in the error output, as usage errors print the whole
  // usage text after the message.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* err;
  } cases[] = {
      {{"list", "fdb"},2, "fdbtool: expected list or check, FDBDIR and AREA"},
      {{"list", "fdb", "0"},2, "AREA must be a number from 1 to 65535, not 0"},
      {{"list", "fdb", "12x"},2, "not 12x"},
      {{"check", "fdb", "12", "--json"},2, "--json belongs to list"},
      {{"list", "fdb", "12", "--files", "x"},2, "--files belongs to check"},
      {{"check", "fdb", "12", "--files"},2, "--files needs the area's folder"},
      {{"list", "fdb", "12", "--all"},2, "unknown option --all"},
      {{"list", "fdb/", "13"}, 2, "HDR/FDB13.HDR: error 2 (file not found)"},
  };
  // Area 12 exists and is sound, so the failures come from the command lines alone, and in the
  // last case from area 13 having no files. That case also exits 2, but as DOS error 2; only its
  // message tells it from a usage error.
  WriteSoundArea();
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // Moves the database folder of the case below the test's own directory; the command and the
    // area stay as written.
    if (args.size() > 1) args[1] = dir_ / args[1];
    ToolRun run = Tool(args);
    EXPECT_EQ(run.code, c.code) << c.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  ToolRun help = Tool({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage: fdbtool list FDBDIR AREA [--json]"), std::string::npos);
  ToolRun shown = Tool({"--version"});
  EXPECT_EQ(shown.code, 0);
  EXPECT_EQ(shown.out, version::VersionLine("fdbtool") + "\n");
}

}  // namespace
}  // namespace ra
