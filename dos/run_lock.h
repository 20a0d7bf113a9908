// A lock that one run of a program holds from its start to its end, so that two runs over the
// same files never overlap.
#pragma once

#include <chrono>
#include <string>

#include "dos/file.h"
#include "dos/status.h"

namespace dos {

class RunLock {
 public:
  // Takes the lock on the file `path` (made when missing, never written), trying again every
  // `poll` while another holder keeps it, for up to `wait`. Ok; kLockViolation (33) with the path
  // when the other holder kept it all that time; or the error of making or opening the file.
  //
  // It is an open-file-description lock (F_OFD_SETLK) on the file's first byte: it belongs to
  // this object's open file, so a second RunLock in the same process is refused as another
  // program is, and no close of another descriptor of the file drops it (as one would a classic
  // fcntl lock, which belongs to the process). The kernel drops it when the holder ends, however
  // it ends: a run killed midway never keeps the next one out.
  Status Acquire(const std::string& path, std::chrono::milliseconds wait,
                 std::chrono::milliseconds poll = std::chrono::milliseconds(200));

  bool Held() const { return file_.IsOpen(); }
  // Gives the lock up; the destructor does too.
  void Release() { (void)file_.Close(); }

 private:
  File file_;
};

}  // namespace dos
