// mirt: the area-request robot. Run after each mail exchange, in the folder that holds PELK.CFG.
#include <cstdio>
#include <string>

#include "config/run_lock.h"
#include "dos/errors.h"
#include "dos/main_guard.h"
#include "mirt/journal.h"
#include "mirt/run.h"

namespace {

constexpr const char* kUsage =
    "Usage: mirt\n"
    "Answers the area requests that links sent by netmail to mirt: reads PELK.CFG in the current\n"
    "directory, runs the requests found in its netmail folder, answers each of them, rewrites\n"
    "PELK.CFG and asks the uplink for echoes that were created or removed. Commands: +TAG, -TAG,\n"
    "%P password, %A compression, %H help (the text of MIRT.HLP), %L the echoes a link may\n"
    "connect, %Q those it is connected to, %U those it is not, --- the end. MIRT.JNL, while it\n"
    "exists, holds what a stopped run has still to do; the next run finishes it. Refused\n"
    "requests are answered once and set aside as N.sec.\n"
    "Environment: DOS_DRIVE_X maps the DOS drive X: of paths in PELK.CFG to a folder\n"
    "(DOS_DRIVE_C=/srv/bbs); PELK_LOCK_WAIT is how many seconds a run waits for another run of\n"
    "pelk or mirt (60); FIDO_CLOCK=\"YYYY-MM-DD HH:MM:SS\" fixes the clock and DOS_FAULT injects\n"
    "faults (tests).\n"
    "Exit status: 0 after a complete run, 75 when another run kept the run lock beside PELK.CFG\n"
    "(PELK.LCK) for that long, otherwise the DOS error number of the file operation that\n"
    "failed.\n";

int Run(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::puts("mirt 2.0");
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "mirt: takes no arguments (try mirt --help)\n");
    return 1;
  }
  const mirt::RunFiles files;
  try {
    return mirt::RunMirt(files);
  } catch (const config::RunLockHeld& held) {
    std::fprintf(stderr, "mirt: %s\n", held.what());
    return config::kExitAnotherRun;
  } catch (const dos::IoError& error) {
    // Only a damaged file makes a journal unreadable as a whole: mirt renames its journals into
    // place whole.
    if (error.Path() == mirt::kJournalName && error.Code() == dos::kReadPastEnd) {
      std::fprintf(stderr,
                   "mirt: %s; mirt did not write it: check the answers in the netmail folder, then "
                   "delete %s\n",
                   error.what(), mirt::kJournalName);
      return error.Code();
    }
    // PELK.CFG is looked for in the current directory only, and rewritten by every run.
    if (error.Path() != files.configFile) throw;
    std::string fix;
    if (error.Code() == dos::kFileNotFound) fix = "run mirt in the folder that holds ";
    if (error.Code() == dos::kAccessDenied) fix = "mirt rewrites it after every run: make writable ";
    if (fix.empty()) throw;
    std::fprintf(stderr, "mirt: %s; %s%s\n", error.what(), fix.c_str(), files.configFile.c_str());
    return error.Code();
  }
}

}  // namespace

int main(int argc, char** argv) { return dos::RunProgram("mirt", Run, argc, argv); }
