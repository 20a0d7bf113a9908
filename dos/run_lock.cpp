#include "dos/run_lock.h"

#include <algorithm>
#include <thread>

#include "dos/errors.h"

namespace dos {
namespace {

constexpr int64_t kLockedByte = 0;
constexpr int64_t kLockedLength = 1;

// Opens the lock file for writing, which an exclusive lock needs; a run that makes it races only
// with another run making it.
int OpenLockFile(File& file, const std::string& path) {
  int code = file.Open(path, Access::kReadWrite);
  if (code != kFileNotFound) return code;
  code = file.CreateNew(path);
  return code == kFileExists ? file.Open(path, Access::kReadWrite) : code;
}

}  // namespace

Status RunLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                        std::chrono::milliseconds poll) {
  Release();
  if (int code = OpenLockFile(file_, path)) return Status(code, "open", path);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  int code = file_.Lock(kLockedByte, kLockedLength);
  while (code == kLockViolation && Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    std::this_thread::sleep_for(std::clamp(left, std::chrono::milliseconds(1), poll));
    code = file_.Lock(kLockedByte, kLockedLength);
  }
  if (code != kOk) {
    file_.Close();
    return Status(code, "lock", path);
  }
  return Status();
}

}  // namespace dos
