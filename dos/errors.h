// DOS error numbers, their texts, the errno mapping, and the exception the programs throw.
#pragma once

#include <stdexcept>
#include <string>

#include "dos/status.h"

namespace dos {

// The DOS error numbers this system reports. Every failure of the layer carries one.
enum ErrorCode : int {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,  // also a rename onto an existing name
  kInvalidHandle = 6,
  kOutOfMemory = 8,
  kInvalidDrive = 15,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kGeneralFailure = 31,  // an errno the table does not know
  kSharingViolation = 32,
  kLockViolation = 33,
  kFileExists = 80,
  kReadPastEnd = 100,
  kDiskWriteError = 101,  // a short write, ENOSPC
  kFileNotOpen = 103,
};

// "file not found", "lock violation", ...; "error N" texts for numbers without a name.
std::string ErrorText(int code);

// The one errno → DOS table.
int ErrnoToDos(int err);

// ErrnoToDos for a failed call on a host path: ENOENT is kPathNotFound (3) when the directory
// the name lies in is missing, as DOS tells the two apart.
int HostErrorToDos(int err, const std::string& hostPath);

// A file operation whose failure nothing handles, thrown with its Status. what() is the status's
// Message(): "OPERATION PATH: error N (TEXT)", for example "open /srv/bbs/PELK.CFG: error 2 (file
// not found)"; for an unmapped drive the text also names the variable to set ("invalid drive; map
// drive C: with DOS_DRIVE_C").
class IoError : public std::runtime_error {
 public:
  explicit IoError(Status status);
  IoError(int code, std::string operation, std::string path)
      : IoError(Status(code, std::move(operation), std::move(path))) {}
  const Status& GetStatus() const { return status_; }
  int Code() const { return status_.Code(); }
  const std::string& Operation() const { return status_.Operation(); }
  const std::string& Path() const { return status_.Path(); }

 private:
  Status status_;
};

// Throws IoError(status) when the status is a failure.
void ThrowIfError(const Status& status);

// The text of the last drive-mapping failure, naming the variable to set ("map drive C: with
// DOS_DRIVE_C"); empty when the last resolution did not fail on a drive.
const std::string& LastDriveHint();

}  // namespace dos
