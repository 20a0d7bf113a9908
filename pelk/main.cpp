// pelk: the ticket processor. Run after each mail exchange: `pelk [CONFIG]`; a file of this
// system is sent into a file echo by `pelk hatch FILE TAG ...`.
#include <cstdio>
#include <string>
#include <vector>

#include "config/config_problems.h"
#include "config/run_lock.h"
#include "dos/main_guard.h"
#include "pelk/hatch.h"
#include "pelk/run.h"
#include "pelk/screen.h"
#include "version/version.h"

namespace {

// Goes to standard output for --help and to standard error for a refused command line. The exit
// statuses listed here repeat constants such as kExitUsage, so a change to one has to be made in
// both places.
constexpr const char* kUsage =
    "Usage: pelk [CONFIG]\n"
    "       pelk hatch FILE TAG [--desc TEXT] [--replaces NAME] [CONFIG]\n"
    "Processes the tickets of the inbound named in CONFIG (default PELK.CFG in the current\n"
    "directory) for the RemoteAccess system in the directory named by the environment variable "
    "RA.\n"
    "Environment: RA the RemoteAccess folder (required); DOS_DRIVE_X maps the DOS drive X: of\n"
    "paths in the configuration and RA's files to a folder (DOS_DRIVE_C=/srv/bbs); TZ, when set,\n"
    "adds the offset from UTC to tickets' Path lines; PATH finds arj, arc, lha and rar;\n"
    "PELK_LOCK_WAIT is how many seconds a run waits for another run of pelk or mirt (60);\n"
    "PELK_BUSY_WAIT how long it waits for a link's busy flag with !BSO (10); PELK_THREADS how\n"
    "many threads write a ticket's copies (1 for one after the other);\n"
    "FIDO_CLOCK=\"YYYY-MM-DD HH:MM:SS\" fixes the clock and DOS_FAULT injects faults (tests).\n"
    "Relative paths in CONFIG are taken from the folder that holds it; PELK.LOG, PELK.JNL and\n"
    "PELK.LCK lie beside it.\n"
    "Exit status: 0 after a complete run, 1 when RA is not set, 2 for an unknown option or more\n"
    "than one argument, 74 when the report could not be posted (its lines wait in PELK.JNL for\n"
    "the next run), 75 when another run kept the run lock (PELK.LCK) for that long, 78 when a\n"
    "mistake in CONFIG stopped the run before it touched a ticket (each one is named on standard\n"
    "error and in PELK.LOG), otherwise the DOS error number of the file operation that failed.\n"
    "PELK.FLO beside CONFIG holds the flow lines owed to links that were busy (!BSO).\n"
    "pelk hatch sends FILE (which stays where it is) into the file echo TAG as a ticket from\n"
    "this system, then runs as pelk does; PELK.HAT beside CONFIG records it. It exits with 65,\n"
    "having changed nothing, when it refuses the hatch (one line on standard error says why).\n";

// The exit code of a command line pelk does not take.
constexpr int kExitUsage = 2;

// Returns the exit code for dos::RunProgram. The arguments are checked first, so a refused command
// line returns before a screen is made. The three refusals caught below have exit codes of their
// own; other exceptions pass through to RunProgram.
int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Counts only as the sole argument: "pelk --help X" is refused with exit code 2.
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::puts(version::VersionLine("pelk").c_str());
    return 0;
  }
  pelk::HatchRequest hatch;
  // The word is taken as the command wherever it comes first, so a configuration of that name has
  // to be given as "./hatch".
  const bool hatching = !args.empty() && args[0] == "hatch";
  // Only the arguments after the word "hatch" are parsed, and they fill in the request.
  if (hatching && !pelk::ParseHatchArguments({args.begin() + 1, args.end()}, hatch)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  // A configuration whose name begins with "-" is named as "./-NAME".
  if (!hatching && (args.size() > 1 || (!args.empty() && args[0].size() > 1 && args[0][0] == '-'))) {
    // Reached with two or more arguments or with one such as "-x". A lone "-" is one character
    // long and passes as a configuration name, and no argument at all passes too.
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  int code = 0;
  try {
    // The screen is released before an error line is printed, so the line lands below it.
    pelk::Screen screen(pelk::Terminal::StandardOutput());
    // For RunPelk, args is empty or holds just the configuration's name by now.
    code = hatching ? pelk::RunHatch(hatch, screen) : pelk::RunPelk(args, screen);
  } catch (const config::RunLockHeld& held) {
    std::fprintf(stderr, "pelk: %s\n", held.what());
    return config::kExitAnotherRun;
  } catch (const config::ConfigRefused& refused) {
    std::fprintf(stderr, "pelk: %s\n", refused.what());
    return config::kExitConfigRefused;
  } catch (const pelk::HatchRefused& refused) {
    std::fprintf(stderr, "pelk: %s\n", refused.what());
    return pelk::kExitHatchRefused;
  }
  // A missing RA comes back as a return value and not as an exception, so its message is printed
  // here, after the try block has ended and the screen is gone.
  if (code == pelk::kExitRaNotSet) {
    std::fprintf(stderr, "pelk: %s\n", pelk::kRaNotSetMessage);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) { return dos::RunProgram("pelk", Run, argc, argv); }
