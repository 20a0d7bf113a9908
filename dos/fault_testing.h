// For tests that need a fault to end a process: a child started with DOS_FAULT (and any other
// variables) in its own environment, never in this process's, whose first call through the
// table would read it. A fault that need not end the process is injected in-process
// (FaultInjection, fault.h).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dos/os_calls.h"

extern char** environ;

namespace dos {

constexpr int kCrashExitStatus = 99;  // of a process ended by crash=N

using ChildEnvironment = std::vector<std::pair<std::string, std::string>>;

// Starts `program` with `args` and this process's environment with `env` put over it, its
// standard output and error sent to the files named ("" for /dev/null), and waits for it. Its
// exit status, 128 plus the signal that ended it, or -1 when it could not start.
inline int RunChild(const std::string& program, const std::vector<std::string>& args,
                    const ChildEnvironment& env, const std::string& output = "",
                    const std::string& errors = "") {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bool replaced = false;
    for (const auto& [name, value] : env) {
      replaced |= std::strncmp(*entry, (name + "=").c_str(), name.size() + 1) == 0;
    }
    if (!replaced) variables.emplace_back(*entry);
  }
  for (const auto& [name, value] : env) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvTexts{program};
  argvTexts.insert(argvTexts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvTexts) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                   flags, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.empty() ? "/dev/null" : errors.c_str(),
                                   flags, 0644);
  pid_t child = 0;
  const int err = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs one test of this test binary (as "Suite.DISABLED_Name", which only such a run starts) in
// a child with DOS_FAULT=fault and `env`: the child's exit status.
inline int RunTestInChild(const std::string& test, const std::string& fault,
                          const ChildEnvironment& env = {}) {
  ChildEnvironment all = env;
  all.emplace_back("DOS_FAULT", fault);
  return RunChild(std::filesystem::read_symlink("/proc/self/exe").string(),
                  {"--gtest_also_run_disabled_tests", "--gtest_filter=" + test}, all);
}

// For one scope, as under a limit of the file size: a write goes as far as `limit` bytes into the
// file, and one that starts there fails with EFBIG. In-process, for a disk that fills part way.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(off_t limit) {
    Limit() = limit;
    calls_.Calls().write = [](int fd, const void* buffer, size_t n) -> ssize_t {
      const off_t at = RealOsCalls().lseek(fd, 0, SEEK_CUR);
      if (at >= Limit()) return TooLarge();
      return RealOsCalls().write(fd, buffer, std::min(n, static_cast<size_t>(Limit() - at)));
    };
    calls_.Calls().pwrite = [](int fd, const void* buffer, size_t n, off_t at) -> ssize_t {
      if (at >= Limit()) return TooLarge();
      return RealOsCalls().pwrite(fd, buffer, std::min(n, static_cast<size_t>(Limit() - at)), at);
    };
  }

 private:
  static off_t& Limit() {
    static off_t limit = 0;
    return limit;
  }
  static ssize_t TooLarge() {
    errno = EFBIG;
    return -1;
  }
  ScopedOsCalls calls_;
};

}  // namespace dos
