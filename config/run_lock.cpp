/*
 * Keeps runs apart through one lock file and clears up after a stopped run. TakeRunLock finds the
 * lock's path, waits as long as the environment asks and reports a lock still held as RunLockHeld.
 * RemoveLeftoverTemporaries does not check for the lock itself, so the caller must hold it first.
 */
#include "config/run_lock.h"

#include <algorithm>
#include <cstdlib>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/temporary_files.h"
#include "fidoutil/number_text.h"

namespace config {

std::string RunLockPath(const std::string& configFile) {
  return dos::DirectoryPart(configFile) + kRunLockName;
}

std::chrono::milliseconds WaitFromEnvironment(const char* variable, int defaultSeconds) {
  const char* value = std::getenv(variable);
  // An empty value needs its own test: strtol would give 0 and leave end at the terminator,
  // passing the check below.
  if (value == nullptr || *value == '\0') return std::chrono::seconds(defaultSeconds);
  char* end = nullptr;
  const long seconds = std::strtol(value, &end, 10);
  // Text after the number, as in 12s, gives the default, while 0 is accepted.
  if (*end != '\0' || seconds < 0) return std::chrono::seconds(defaultSeconds);
  return std::chrono::seconds(seconds);
}

std::chrono::milliseconds RunLockWait() {
  return WaitFromEnvironment(kRunLockWaitVariable, kDefaultRunLockWaitSeconds);
}

RunLockHeld::RunLockHeld(const std::string& lockPath)
    : std::runtime_error("another run holds " + lockPath + "; try again when it has ended") {}

void TakeRunLock(dos::RunLock& lock, const std::string& configFile) {
  std::string path;
  dos::ThrowIfError(dos::AnchoredPath(RunLockPath(configFile), path));
  const dos::Status status = lock.Acquire(path, RunLockWait());
  // Tested before ThrowIfError, so that a held lock gets its own exception type.
  if (status.Code() == dos::kLockViolation) throw RunLockHeld(path);
  dos::ThrowIfError(status);
}

void RemoveLeftoverTemporaries(const std::vector<std::string>& folders,
                               const LeftoverReport& report) {
  for (auto folder = folders.begin(); folder != folders.end(); ++folder) {
    // An equal entry earlier in the list means this folder was already handled: in A, B, A the
    // third is skipped.
    if (folder->empty() || std::find(folders.begin(), folder, *folder) != folder) continue;
    int removed = 0;
    const dos::Status status = dos::RemoveLeftoverTemporaries(*folder, removed);
    if (removed > 0) {
      report("Removed " + fido::Counted(removed, "temporary file") +
             " a stopped run left in " + *folder,
             false);
    }
    // Independent of the count above, so one folder can give both lines, and the loop goes on
    // after a failure.
    if (!status.Ok()) report("Temporary files left: " + status.Message(), true);
  }
}

}  // namespace config
