#include "config/run_lock.h"

#include <cstdlib>

#include "dos/errors.h"
#include "dos/path.h"

namespace config {

std::string RunLockPath(const std::string& configFile) {
  return dos::DirectoryPart(configFile) + kRunLockName;
}

std::chrono::milliseconds RunLockWait() {
  const char* value = std::getenv(kRunLockWaitVariable);
  if (value == nullptr || *value == '\0') return std::chrono::seconds(kDefaultRunLockWaitSeconds);
  char* end = nullptr;
  const long seconds = std::strtol(value, &end, 10);
  if (*end != '\0' || seconds < 0) return std::chrono::seconds(kDefaultRunLockWaitSeconds);
  return std::chrono::seconds(seconds);
}

RunLockHeld::RunLockHeld(const std::string& lockPath)
    : std::runtime_error("another run holds " + lockPath + "; try again when it has ended") {}

void TakeRunLock(dos::RunLock& lock, const std::string& configFile) {
  const std::string path = RunLockPath(configFile);
  const dos::Status status = lock.Acquire(path, RunLockWait());
  if (status.Code() == dos::kLockViolation) throw RunLockHeld(path);
  dos::ThrowIfError(status);
}

}  // namespace config
