// mirt: the area-request robot. Run after each mail exchange: `mirt [CONFIG]`.
#include <cstdio>
#include <string>
#include <vector>

#include "config/config_problems.h"
#include "config/run_lock.h"
#include "dos/errors.h"
#include "dos/main_guard.h"
#include "mirt/journal.h"
#include "mirt/run.h"
#include "version/version.h"

namespace {

// Printed on standard output for --help and on standard error for a command line that is not
// taken. It spells out the exit codes and file names in words, so it has to be changed along with
// them.
constexpr const char* kUsage =
    "Usage: mirt [CONFIG]\n"
    "Answers the area requests that links sent by netmail to mirt: reads CONFIG (default PELK.CFG\n"
    "in the current directory), runs the requests found in its netmail folder, answers each of\n"
    "them, rewrites CONFIG when a request changed it and asks the uplink for echoes that were\n"
    "created or removed. Commands: +TAG, -TAG, %P password, %A compression, %H help (the text of\n"
    "MIRT.HLP), %L the echoes a link may connect, %Q those it is connected to, %U those it is\n"
    "not, --- the end. Relative paths in CONFIG are taken from the folder that holds it; mirt's\n"
    "files (MIRT.LOG, MIRT.HLP, MIRT.JNL) lie beside it. MIRT.JNL, while it exists, holds what a\n"
    "stopped run has still to do; the next run finishes it. Refused requests are answered once\n"
    "and set aside as N.sec.\n"
    "Environment: DOS_DRIVE_X maps the DOS drive X: of paths in CONFIG to a folder\n"
    "(DOS_DRIVE_C=/srv/bbs); PELK_LOCK_WAIT is how many seconds a run waits for another run of\n"
    "pelk or mirt (60); FIDO_CLOCK=\"YYYY-MM-DD HH:MM:SS\" fixes the clock and DOS_FAULT injects\n"
    "faults (tests).\n"
    "Exit status: 0 after a complete run, 2 for an unknown option or more than one argument, 75\n"
    "when another run kept the run lock beside CONFIG (PELK.LCK) for that long, 78 when a mistake\n"
    "in CONFIG stopped the run before it touched a request (each one is named on standard\n"
    "error), otherwise the DOS error number of the file operation that failed.\n";

// The exit code of a command line mirt does not take.
constexpr int kExitUsage = 2;

// Settles the command line first, then hands the work to RunMirt and turns the errors it can
// explain into one line and an exit code. The others leave through a rethrow.
int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Counts only when it stands alone: "--help extra" falls through to the usage error below.
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::puts(version::VersionLine("mirt").c_str());
    return 0;
  }
  // A configuration whose name begins with "-" is named as "./-NAME".
  if (args.size() > 1 || (!args.empty() && args[0].size() > 1 && args[0][0] == '-')) {
    // Two or more arguments lead here, and so does a single one such as "-x". A lone "-" does not
    // and is taken as a file name.
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  // Made outside the try block because the handlers below compare the path of an error with these
  // names.
  const mirt::RunFiles files(args.empty() ? "PELK.CFG" : args[0]);
  try {
    return mirt::RunMirt(files);
  } catch (const config::RunLockHeld& held) {
    std::fprintf(stderr, "mirt: %s\n", held.what());
    return config::kExitAnotherRun;
  } catch (const config::ConfigRefused& refused) {
    std::fprintf(stderr, "mirt: %s\n", refused.what());
    return config::kExitConfigRefused;
  } catch (const dos::IoError& error) {
    // Only a damaged file makes a journal unreadable as a whole: mirt renames its journals into
    // place whole.
    if (error.Path() == files.journalFile && error.Code() == dos::kReadPastEnd) {
      // Path and code must both match, since this is the pair LoadJournal throws for a journal
      // that is not whole. Other errors on the journal go on to the rethrow below. The file is not
      // deleted here, as it may be the only trace of what a stopped run had decided.
      std::fprintf(stderr,
                   "mirt: %s; mirt did not write it: check the answers in the netmail folder, then "
                   "delete %s\n",
                   error.what(), files.journalFile.c_str());
      return error.Code();
    }
    // The configuration is rewritten by every run.
    if (error.Path() != files.configFile) throw;
    // Each advice ends just before the file name, which the last fprintf adds: "make writable "
    // becomes "make writable PELK.CFG". Left empty, it means there is no advice for this error.
    std::string fix;
    if (error.Code() == dos::kFileNotFound) {
      fix = "name the configuration file as mirt's argument, or run mirt in the folder that "
            "holds ";
    }
    if (error.Code() == dos::kAccessDenied) fix = "mirt rewrites it after every run: make writable ";
    if (fix.empty()) throw;
    std::fprintf(stderr, "mirt: %s; %s%s\n", error.what(), fix.c_str(), files.configFile.c_str());
    // A missing configuration gives 2, the same number as kExitUsage, so a script can tell the two
    // apart only by the text on standard error.
    return error.Code();
  }
}

}  // namespace

// Run is passed as a function, so the errors it rethrows come out inside RunProgram.
int main(int argc, char** argv) { return dos::RunProgram("mirt", Run, argc, argv); }
