// One run of mirt: finish a stopped run from its journal, read the configuration, answer every
// request in the netmail folder, write the configuration back and ask the uplink for the echoes
// the run created or removed.
#pragma once

#include <string>

namespace mirt {

inline constexpr const char* kHelpFileName = "MIRT.HLP";
// The log beside the configuration: one line per event, as pelk's PELK.LOG.
inline constexpr const char* kLogFileName = "MIRT.LOG";

// The files of one run: the configuration as named, and mirt's own files in the folder that holds
// it, wherever mirt is started.
struct RunFiles {
  explicit RunFiles(const std::string& config = "PELK.CFG");
  std::string configFile;
  std::string configFolder;  // the configuration's folder as named ("" for the current folder)
  std::string helpFile;      // MIRT.HLP
  std::string journalFile;   // MIRT.JNL
};

// Holds the run lock beside the configuration from before it is read to the end, and first
// removes what a stopped run left under temporary names. A run that another run kept out throws
// config::RunLockHeld.
// The exit code: 0, or the error number of the first netmail that could not be stored or request
// that could not be deleted or set aside (each also reported on standard error); then the journal
// stays, and the next run finishes it first. A configuration or journal that cannot be read or
// written throws dos::IoError; then no request has been answered, deleted or set aside. A
// configuration with a mistake that stops the run (config/config_problems.h; a missing !NETMAIL
// too) throws config::ConfigRefused, once every mistake found is on standard error.
// MIRT.LOG beside the configuration gets what the run did, every line it writes to standard
// error (a stop line as "mirt: ..."), and the "Done:" line that ends each run.
int RunMirt(const RunFiles& files = RunFiles());

}  // namespace mirt
