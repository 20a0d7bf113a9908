// CopyFile of a 1 GiB file against cp on the same file system, in the same run.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

#include "bench/bench_files.h"
#include "bench/timing.h"
#include "dos/errors.h"
#include "dos/fsops.h"
#include "fidoutil/file_helpers.h"

extern char** environ;

namespace {

// Runs cp with an argument vector (no shell); false when it does not succeed.
bool RunCp(const std::string& from, const std::string& to) {
  std::string program = "cp";
  char* argv[] = {program.data(), const_cast<char*>(from.c_str()), const_cast<char*>(to.c_str()),
                  nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
  constexpr size_t kSize = size_t{1} << 30;
  constexpr int kRuns = 3;
  try {
    bench::ScratchDir scratch;
    const std::string source = scratch / "source.bin";
    const std::string copy = scratch / "copy.bin";
    bench::WriteScratchFile(source, kSize);
    bench::ReadWholeFile(source);  // into the page cache

    // Alternate the two so that both meet the same state of the machine; each copy is deleted
    // before the next, which also drops its dirty pages.
    double ours = 1e30, cp = 1e30;
    bool cpFailed = false;
    for (int i = 0; i < kRuns; ++i) {
      ours = std::min(ours, bench::BestSeconds(1, [&] { fido::CopyFile(source, copy); }));
      (void)dos::Delete(copy);
      cp = std::min(cp, bench::BestSeconds(1, [&] { cpFailed |= !RunCp(source, copy); }));
      (void)dos::Delete(copy);
    }
    if (cpFailed) {
      std::printf("copy_file_bench: cp failed\n");
      return 1;
    }
    std::printf("CopyFile of a 1 GiB file in the page cache, against cp\n");
    bench::PrintSpeed("CopyFile", kSize, ours);
    bench::PrintSpeed("cp", kSize, cp);
    bench::PrintRatio("CopyFile time / cp time", ours / cp, 1.2, false);
  } catch (const dos::IoError& e) {
    std::printf("copy_file_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
