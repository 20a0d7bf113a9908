// fdbtool run over file databases written with the library's encoders, sound and damaged: what
// the program prints and answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "ra/file_base_area_fixture.h"
#include "ra/file_base_record.h"
#include "version/version.h"

extern char** environ;

namespace ra {
namespace {

struct ToolRun {
  int code = -1;
  std::string out;
  std::string err;
};

class FdbTool : public FdbArea12 {
 protected:
  ToolRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(PELK_BIN_DIR) + "/fdbtool");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out = dir_ / "stdout", err = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = dir_.Read("stdout");
    run.err = dir_.Read("stderr");
    return run;
  }
};

TEST_F(FdbTool, ListShowsEachFileAsATableAndAsJson) {
  WriteSoundArea();
  ToolRun text = Tool({"list", Fdb(), "12"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.out,
            "Area 12: 2 files\n"
            "FOO.ZIP              11  03-05-26  1a2b3c4d  Foo utility\n"
            "                                             version 2\n"
            "BAR.ZIP               3  03-05-26  1a2b3c4d  \n");
  ToolRun json = Tool({"list", Fdb(), "12", "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"area\": 12, \"files\": [\n"
            "  {\"record\": 1, \"name\": \"FOO.ZIP\", \"size\": 11, \"date\": \"2026-03-05 "
            "09:05:06\", \"crc\": \"1a2b3c4d\", \"tag\": \"UTILS\", \"description\": [\"Foo "
            "utility\", \"version 2\"]},\n"
            "  {\"record\": 2, \"name\": \"BAR.ZIP\", \"size\": 3, \"date\": \"2026-03-05 "
            "09:05:06\", \"crc\": \"1a2b3c4d\", \"tag\": \"UTILS\", \"description\": []}\n"
            "]}\n");
}

TEST_F(FdbTool, ControlCharactersOfADescriptionDoNotReachTheTerminal) {
  WriteSoundArea();
  text_ = EncodeDescription({"\x1b[31mRed\x7f"}) + text_;
  Flush();
  ToolRun text = Tool({"list", Fdb(), "12"});
  EXPECT_NE(text.out.find("1a2b3c4d  ^[[31mRed^?\n"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  ToolRun json = Tool({"list", Fdb(), "12", "--json"});
  EXPECT_NE(json.out.find("\"description\": [\"\\u001b[31mRed"), std::string::npos) << json.out;
}

TEST_F(FdbTool, CheckAnswersOneWhenItFindsProblems) {
  WriteSoundArea();
  ToolRun sound = Tool({"check", Fdb(), "12", "--files", dir_ / "files"});
  EXPECT_EQ(sound.code, 0);
  EXPECT_EQ(sound.out, "2 files, 0 problems\n");
  text_.back() = 'x';
  Flush();
  ToolRun damaged = Tool({"check", Fdb(), "12"});
  EXPECT_EQ(damaged.code, 1);
  EXPECT_NE(damaged.out.find("description at 25 has no end"), std::string::npos);
  EXPECT_NE(damaged.out.find("2 files, 1 problems\n"), std::string::npos);
}

TEST_F(FdbTool, UsageErrorsAndAMissingAreaSayWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* err;
  } cases[] = {
      {{"list", "fdb"}, 1, "fdbtool: expected list or check, FDBDIR and AREA"},
      {{"list", "fdb", "0"}, 1, "AREA must be a number from 1 to 65535, not 0"},
      {{"list", "fdb", "12x"}, 1, "not 12x"},
      {{"check", "fdb", "12", "--json"}, 1, "--json belongs to list"},
      {{"list", "fdb", "12", "--files", "x"}, 1, "--files belongs to check"},
      {{"check", "fdb", "12", "--files"}, 1, "--files needs the area's folder"},
      {{"list", "fdb", "12", "--all"}, 1, "unknown option --all"},
      {{"list", "fdb/", "13"}, 2, "HDR/FDB13.HDR: error 2 (file not found)"},
  };
  WriteSoundArea();
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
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
