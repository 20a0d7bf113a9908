// One run of mirt: read the configuration, answer every request in the netmail folder, write the
// configuration back and ask the uplink for the echoes the run created or removed.
#pragma once

#include <string>

namespace mirt {

struct RunFiles {
  std::string configFile = "PELK.CFG";
  std::string helpFile = "MIRT.HLP";
};

// Holds the run lock beside the configuration from before it is read to the end, and first
// removes what a stopped run left under temporary names. A run that another run kept out throws
// config::RunLockHeld.
// The exit code: 0, or the error number of the first netmail that could not be stored or request
// that could not be deleted (each also reported on standard error). A configuration that cannot
// be read or written throws dos::IoError; then no accepted request has been answered or deleted.
int RunMirt(const RunFiles& files = {});

}  // namespace mirt
