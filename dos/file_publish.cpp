// Files written whole before they take their name: File::CreateUnpublished and File::Publish.
#include <fcntl.h>

#include <cerrno>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/os_calls.h"
#include "dos/path.h"

namespace dos {

namespace {

// The answers of an O_TMPFILE open on a file system that cannot make a file without a name (or
// a kernel that does not know the flag and reads it as a directory open).
bool CannotMakeUnnamed(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// The descriptor of a new file without a name in the host folder, or -1 and errno.
int OpenUnnamedIn(const std::string& hostFolder) {
  int fd;
  do {
    fd = Os().openUnnamed(hostFolder.c_str(), O_RDWR | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

Status File::CreateUnpublished(const std::string& directory) {
  const std::string folder = directory.empty() ? "." : directory;
  std::string host;
  if (int code = ExactHostPath(folder, host).Code()) {
    return Status(code, "create a file in", directory);
  }
  (void)Close();
  int fd = OpenUnnamedIn(host);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    // The folder as spelt is not there: in another case it may be.
    if (int code = HostPath(folder, host).Code()) {
      return Status(code, "create a file in", directory);
    }
    fd = OpenUnnamedIn(host);
  }
  if (fd < 0 && CannotMakeUnnamed(errno)) {
    std::string path;
    const Status created = CreateUnique(directory, path);
    unpublished_ = created.Ok();
    return created;
  }
  if (fd < 0) {
    // The folder itself missing is what a missing folder of a path always is.
    const int code =
        errno == ENOENT || errno == ENOTDIR ? kPathNotFound : HostErrorToDos(errno, host);
    return Status(code, "create a file in", directory);
  }
  fd_ = fd;
  access_ = Access::kReadWrite;
  path_ = directory;
  hostPath_.clear();
  unpublished_ = true;
  return Status();
}

Status File::Publish(const std::string& path) {
  if (fd_ < 0) return Status(kFileNotOpen, "create", path);
  if (!unpublished_) return Status(kInvalidFunction, "create", path);
  if (!hostPath_.empty()) {
    // A temporary's name: renamed, which never replaces either.
    const Status renamed = Rename(path_, path);
    if (renamed.Code() == kAccessDenied) return Status(kAccessDenied, "create", path);
    if (!renamed.Ok()) return renamed;
    std::string host;
    (void)HostPath(path, host);
    path_ = path;
    hostPath_ = host;
    unpublished_ = false;
    return Status();
  }
  std::string host;
  if (int code = HostPathForCreate(path, host).Code()) return Status(code, "create", path);
  if (Os().linkUnnamed(fd_, host.c_str()) != 0) {
    const int err = errno;
    return Status(err == EEXIST ? kAccessDenied : HostErrorToDos(err, host), "create", path);
  }
  path_ = path;
  hostPath_ = host;
  unpublished_ = false;
  return Status();
}

}  // namespace dos
