/*
 * Translates host errno values into DOS error numbers, and those numbers into text a user can
 * read. A failed host call's errno goes through ErrnoToDos, or through HostErrorToDos when the
 * path is known and ENOENT has to be split into two cases. The resulting code travels in a Status,
 * whose Message() joins operation, path, number and text. IoError takes that message as its
 * what(), and ThrowIfError turns a returned status into the exception. No state is kept between
 * calls.
 */
#include "dos/errors.h"

#include <cctype>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>

namespace dos {

std::string ErrorText(int code) {
  switch (code) {
    case kOk: return "no error";
    case kInvalidFunction: return "invalid function";
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kInvalidHandle: return "invalid handle";
    case kOutOfMemory: return "out of memory";
    case kInvalidDrive: return "invalid drive";
    case kNotSameDevice: return "not same device";
    case kNoMoreFiles: return "no more files";
    case kGeneralFailure: return "general failure";
    case kSharingViolation: return "sharing violation";
    case kLockViolation: return "lock violation";
    case kFileExists: return "file exists";
    case kReadPastEnd: return "read past end of file";
    case kDiskWriteError: return "disk write error";
    case kFileNotOpen: return "file not open";
    default: return "error " + std::to_string(code);
  }
}

int ErrnoToDos(int err) {
  switch (err) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENOTEMPTY:
    case EBUSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kOutOfMemory;
    case ENODEV:
    case ENXIO: return kInvalidDrive;
    case EXDEV: return kNotSameDevice;
    case EAGAIN:  // the answer of a lock held by another open file
    case EDEADLK: return kLockViolation;
    case EEXIST: return kFileExists;
    // Writes fail on a full disk, an exceeded quota or size limit, or a failing device.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO: return kDiskWriteError;
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP: return kInvalidFunction;
    // An errno without a row, such as EPIPE, becomes 31, so a nonzero errno never turns into kOk.
    default: return kGeneralFailure;
  }
}

// The error comes in as a value because the stat below may overwrite errno.
int HostErrorToDos(int err, const std::string& hostPath) {
  if (err != ENOENT) return ErrnoToDos(err);
  // Trailing slashes go first, or the name itself would be taken for its parent: "/srv/new/"
  // becomes "/srv/new", whose parent is "/srv". A lone "/" stays as it is.
  std::string parent = hostPath;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  size_t slash = parent.rfind('/');
  if (slash == std::string::npos) return kFileNotFound;  // in the current directory
  // For "/x" the slash is at 0 and one character is kept; an empty path would make stat fail and
  // report the root as missing.
  parent.resize(slash == 0 ? 1 : slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kFileNotFound : kPathNotFound;
}

namespace {

// The text in parentheses; an unmapped drive also says how to map it.
std::string DescribeError(int code, const std::string& path) {
  std::string text = ErrorText(code);
  // The hint needs a letter and a colon at the start of the path; otherwise the plain text stands.
  // The casts matter because isalpha and toupper are undefined for negative char values.
  if (code == kInvalidDrive && path.size() >= 2 && path[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(path[0]))) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    text += std::string("; map drive ") + drive + ": with DOS_DRIVE_" + drive;
  }
  return text;
}

}  // namespace

std::string Status::Message() const {
  if (Ok()) return ErrorText(kOk);
  return operation_ + " " + path_ + ": error " + std::to_string(code_) + " (" +
         DescribeError(code_, path_) + ")";
}

// The base class is initialized before the member, so the message is built before the status is
// moved from.
IoError::IoError(Status status) : std::runtime_error(status.Message()), status_(std::move(status)) {}

void ThrowIfError(const Status& status) {
  if (!status.Ok()) throw IoError(status);
}

}  // namespace dos
