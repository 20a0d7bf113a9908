// One run of the ticket processor, from the start directory to the exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "pelk/hatch_record.h"
#include "pelk/log.h"
#include "pelk/run_journal.h"
#include "pelk/run_tally.h"
#include "pelk/screen.h"
#include "ra/ra_data.h"

namespace pelk {

inline constexpr const char* kDefaultConfigName = "PELK.CFG";
inline constexpr int kExitRaNotSet = 1;
// The stop line of a run without RA, after "pelk: " on standard error and in the log.
inline constexpr const char* kRaNotSetMessage =
    "RA is not set; set RA to the RemoteAccess folder, the one holding CONFIG.RA";
// The run went to its end, but its report could not be posted; its lines wait in the journal.
inline constexpr int kExitReportNotPosted = 74;

// What the steps of one run share. The configuration and RA's areas stay unchanged after
// loading, the configuration's folders anchored at the start directory (no path of the run
// depends on the current directory); the report collects the blocks of imported files until it
// is posted, each block in the journal too from before its ticket is done with.
struct RunContext {
  RunContext(Screen& screen, Log& log) : screen(screen), log(log) {}

  std::string startDir;    // host path of the directory pelk started in, ending in "/"
  std::string configPath;  // the first argument, or PELK.CFG
  std::string raDir;       // the value of RA, anchored at the start directory
  config::Configuration config;
  ra::RaData ra;
  Screen& screen;
  Log& log;
  RunJournal journal;                     // PELK.JNL beside the configuration
  HatchRecord hatch;                      // PELK.HAT beside the configuration
  std::vector<std::string> reportLines;  // the report buffer: the journal's unposted blocks
  size_t reportBlocks = 0;               // the blocks in it
  bool reportBlocked = false;            // a report failed in this run: the rest waits
  RunTally tally;                        // for the log's last line
};

// A step of the run before its tickets, once the configuration, RA's areas and the inbound are
// known to be sound (`pelk hatch` stages its ticket there).
using StepBeforeTickets = std::function<void(RunContext&)>;

// Runs pelk with its arguments (without the program name), holding the run lock beside the
// configuration from before it is read to the end. Returns 0, kExitRaNotSet or
// kExitReportNotPosted; a file operation that fails unhandled throws dos::IoError, whose code is
// the exit code; a run that another run kept out throws config::RunLockHeld. Every run ends its
// log with the "Done:" line; a stopped run (an exception, or kExitRaNotSet) writes its stop line,
// the text standard error shows after "pelk: ", just before it.
int RunPelk(const std::vector<std::string>& args, Screen& screen,
            const StepBeforeTickets& beforeTickets = nullptr);

}  // namespace pelk
