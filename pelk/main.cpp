// pelk: the ticket processor. Run after each mail exchange: `pelk [CONFIG]`.
#include <cstdio>
#include <string>
#include <vector>

#include "dos/main_guard.h"
#include "pelk/run.h"
#include "pelk/screen.h"

namespace {

constexpr const char* kUsage =
    "Usage: pelk [CONFIG]\n"
    "Processes the tickets of the inbound named in CONFIG (default PELK.CFG in the current\n"
    "directory) for the RemoteAccess system in the directory named by the environment variable "
    "RA.\n"
    "Exit status: 0 after a complete run, 1 when RA is not set, otherwise the DOS error number\n"
    "of the file operation that failed.\n";

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    std::puts("pelk 2.0");
    return 0;
  }
  // The screen is released before an error line is printed, so the line lands below it.
  pelk::Screen screen(pelk::Terminal::StandardOutput());
  return pelk::RunPelk(args, screen);
}

}  // namespace

int main(int argc, char** argv) { return dos::RunProgram("pelk", Run, argc, argv); }
