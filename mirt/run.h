// One run of mirt: finish a stopped run from its journal, read the configuration, answer every
// request in the netmail folder, write the configuration back and ask the uplink for the echoes
// the run created or removed.
#pragma once

#include <string>

namespace mirt {

// The log beside the configuration: one line per event, as pelk's PELK.LOG.
inline constexpr const char* kLogFileName = "MIRT.LOG";

struct RunFiles {
  std::string configFile = "PELK.CFG";
  std::string helpFile = "MIRT.HLP";
};

// Holds the run lock beside the configuration from before it is read to the end, and first
// removes what a stopped run left under temporary names. A run that another run kept out throws
// config::RunLockHeld.
// The exit code: 0, or the error number of the first netmail that could not be stored or request
// that could not be deleted or set aside (each also reported on standard error); then the journal
// stays, and the next run finishes it first. A configuration or journal that cannot be read or
// written throws dos::IoError; then no request has been answered, deleted or set aside.
// MIRT.LOG beside the configuration gets what the run did, every line it writes to standard
// error (a stop line as "mirt: ..."), and the "Done:" line that ends each run.
int RunMirt(const RunFiles& files = {});

}  // namespace mirt
