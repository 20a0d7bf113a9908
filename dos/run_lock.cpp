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
Status OpenLockFile(File& file, const std::string& path) {
  Status opened = file.Open(path, Access::kReadWrite);
  if (opened.Code() != kFileNotFound) return opened;
  Status created = file.CreateNew(path);
  return created.Code() == kFileExists ? file.Open(path, Access::kReadWrite) : created;
}

}  // namespace

Status RunLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                        std::chrono::milliseconds poll) {
  Release();
  if (Status opened = OpenLockFile(file_, path); !opened.Ok()) return opened;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  Status locked = file_.Lock(kLockedByte, kLockedLength);
  while (locked.Code() == kLockViolation && Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    std::this_thread::sleep_for(std::clamp(left, std::chrono::milliseconds(1), poll));
    locked = file_.Lock(kLockedByte, kLockedLength);
  }
  if (!locked.Ok()) (void)file_.Close();
  return locked;
}

}  // namespace dos
