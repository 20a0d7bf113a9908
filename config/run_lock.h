// The run lock of a system: one file beside PELK.CFG that every run of pelk and mirt holds from its
// start to its end, so that no two runs over the same inbound, outbounds, netmail folder and
// PELK.CFG ever overlap, and the temporaries a run finds are a stopped run's leftovers.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/run_lock.h"

namespace config {

inline constexpr const char* kRunLockName = "PELK.LCK";
// How long a run waits for another to end, in whole seconds; 60 when unset or not a number.
inline constexpr const char* kRunLockWaitVariable = "PELK_LOCK_WAIT";
inline constexpr int kDefaultRunLockWaitSeconds = 60;
// The exit code of a run that gave up waiting: no DOS error number, and the code of a failure
// that goes away when tried again later.
inline constexpr int kExitAnotherRun = 75;

// The lock file in the folder of `configFile`.
std::string RunLockPath(const std::string& configFile);

// A wait in whole seconds that an environment variable asks for; the default when it is unset or
// not a number.
std::chrono::milliseconds WaitFromEnvironment(const char* variable, int defaultSeconds);

// The wait kRunLockWaitVariable asks for.
std::chrono::milliseconds RunLockWait();

// Thrown when another run kept the lock for the whole wait; what() is "another run holds PATH;
// try again when it has ended".
class RunLockHeld : public std::runtime_error {
 public:
  explicit RunLockHeld(const std::string& lockPath);
};

// Takes the run lock beside `configFile` into `lock`, waiting RunLockWait() for a run that holds
// it. Throws RunLockHeld (naming the lock file by its whole path) when that run kept it,
// dos::IoError when the lock file cannot be made or opened (a folder that may not be written in).
void TakeRunLock(dos::RunLock& lock, const std::string& configFile);

// Under the run lock no other run of pelk or mirt writes, so the temporaries of ended processes
// in the folders a run writes to are leftovers of a stopped run: removes them from each folder
// (each once), reporting one line per folder that held some ("Removed 2 temporary files a stopped
// run left in FOLDER") and one per folder that could not be cleaned (`failed` set), which the run
// goes on without.
using LeftoverReport = std::function<void(const std::string& line, bool failed)>;
void RemoveLeftoverTemporaries(const std::vector<std::string>& folders,
                               const LeftoverReport& report);

}  // namespace config
