/*
 * Carries out DOS-style operations on names: a path is resolved to a host name, a system call is
 * made through Os(), and its errno becomes a DOS code that is returned in a Status with the
 * operation and the path. Where the exact spelling is to be tried first, ExactHostPath gives the
 * name and CallExactFirst runs the call as a callback that returns 0 or an errno. Names about to
 * be created are resolved by HostPathForCreate instead. The code keeps no state of its own, but
 * ChangeDir alters the process's current directory, which CurrentDir and AnchoredPath read.
 */
#include "dos/fsops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dos/ascii_case.h"
#include "dos/case_variant.h"
#include "dos/errors.h"
#include "dos/os_calls.h"
#include "dos/find.h"
#include "dos/open_folder.h"
#include "dos/path.h"

namespace dos {

namespace {

int StatErrno(const std::string& host, struct stat& st) {
  return Os().stat(host.c_str(), &st) == 0 ? 0 : errno;
}

// The stat of the file the path names, its exact spelling tried first. A DOS code for a text
// that names no file; else 0, with `err` the errno of stat (0 when it succeeded) and `host` the
// name looked up.
int StatPath(const std::string& path, std::string& host, struct stat& st, int& err) {
  if (int code = ExactHostPath(path, host).Code()) return code;
  // The errno is handed back apart from the DOS code so that callers can map it differently:
  // CheckDir treats a missing name as a missing folder, StatCode uses the general mapping, and
  // StatHost needs only success or failure.
  err = CallExactFirst(path, host, [&](const std::string& name) { return StatErrno(name, st); });
  return kOk;
}

bool StatHost(const std::string& path, struct stat& st) {
  std::string host;
  int err = 0;
  return StatPath(path, host, st, err) == kOk && err == 0;
}

// A directory operation on a missing name: DOS says "path not found" for directories.
int DirectoryError(int err, const std::string& host) {
  return err == ENOENT ? kPathNotFound : HostErrorToDos(err, host);
}

// Renames without replacing; file systems without RENAME_NOREPLACE get link and unlink, which
// fail on an existing destination just the same.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (Os().renameNoReplace(from.c_str(), to.c_str()) == 0) return 0;
  // Only these two errors mean that the flag or the call is not supported. Any other, such as
  // EEXIST, is the real answer and must not lead to a second attempt.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // The link comes before the unlink, so the file has at least one name at every moment.
  if (Os().link(from.c_str(), to.c_str()) != 0) return errno;
  return Os().unlink(from.c_str()) == 0 ? 0 : errno;
}

// A missing name in a rename is the source when it is gone, else the destination's directory.
int RenameError(int err, const std::string& hostFrom, const std::string& hostTo) {
  struct stat st;
  // lstat does not follow links, so a source that is a dangling symbolic link still counts as
  // present and the error is put down to the destination.
  if (err == ENOENT && Os().lstat(hostFrom.c_str(), &st) == 0) return HostErrorToDos(err, hostTo);
  return HostErrorToDos(err, hostFrom);
}

}  // namespace

Status MakeDir(const std::string& path) {
  std::string host;
  int code = HostPathForCreate(path, host).Code();
  if (code == kOk && Os().mkdir(host.c_str(), 0777) != 0) {
    // EEXIST is picked out first because DirectoryError gives only ENOENT a meaning of its own.
    code = errno == EEXIST ? kAccessDenied : DirectoryError(errno, host);
  }
  return StatusOf(code, "make folder", path);
}

Status RemoveDir(const std::string& path) {
  std::string host;
  int code = HostPath(path, host).Code();
  if (code == kOk && Os().rmdir(host.c_str()) != 0) code = DirectoryError(errno, host);
  return StatusOf(code, "remove folder", path);
}

Status ChangeDir(const std::string& path) {
  std::string host;
  int code = HostPath(path, host).Code();
  if (code == kOk && Os().chdir(host.c_str()) != 0) code = DirectoryError(errno, host);
  return StatusOf(code, "change folder", path);
}

Status CheckDir(const std::string& path) {
  std::string host;
  struct stat st;
  int err = 0;
  int code = StatPath(path, host, st, err);
  if (code == kOk && err != 0) code = DirectoryError(err, host);
  // Looks at `st` only when the code is still kOk, since a failed stat leaves nothing in it to
  // test.
  if (code == kOk && !S_ISDIR(st.st_mode)) code = kPathNotFound;
  return StatusOf(code, "find folder", path);
}

Status CurrentDir(std::string& path) {
  // A current directory that does not fit, with its final zero, makes getcwd fail, and the call
  // reports that error instead of a shortened path.
  char buffer[4096];
  if (Os().getcwd(buffer, sizeof buffer) == nullptr) {
    return Status(ErrnoToDos(errno), "get current directory", ".");
  }
  path = buffer;
  // The root is already "/" and stays so; "/srv/in" becomes "/srv/in/".
  if (path.back() != '/') path += '/';
  return Status();
}

Status AnchoredPath(const std::string& path, std::string& anchored) {
  if (path.empty() || IsAnchored(path)) {
    anchored = path;
    return Status();
  }
  std::string current;
  if (const Status cwd = CurrentDir(current); !cwd.Ok()) {
    // Rebuilt so that the message names the caller's path; the status from CurrentDir names ".".
    return Status(cwd.Code(), "get current directory", path);
  }
  // CurrentDir's final "/" makes plain joining enough: "/srv/" and "in/a.tic" give
  // "/srv/in/a.tic".
  anchored = current + path;
  return Status();
}

namespace {

int RenameCode(const std::string& from, const std::string& to) {
  std::string hostFrom, hostTo;
  if (int code = ExactHostPath(from, hostFrom).Code()) return code;
  if (int code = HostPathForCreate(to, hostTo).Code()) return code;
  const std::string resolvedTo = hostTo;
  const std::string newName = NamePart(to);
  int err = CallExactFirst(from, hostFrom, [&](const std::string& source) {
    // A new case of the same name resolves to the file itself; the rename then changes the case.
    hostTo = resolvedTo;
    // For "a.txt" to "A.TXT" in one folder, the destination can resolve to the existing "a.txt",
    // which equals the source. Without the new spelling, the rename would find its own source in
    // the way and end as kAccessDenied. Starting again from `resolvedTo` keeps a change made for
    // one source out of a call with another.
    if (hostTo == source && NamePart(hostTo) != newName &&
        EqualIgnoringCase(NamePart(hostTo), newName)) {
      hostTo = DirectoryPart(hostTo) + newName;
    }
    return RenameNoReplace(source, hostTo);
  });
  if (err == 0) return kOk;
  if (err == EEXIST || err == ENOTEMPTY) return kAccessDenied;
  return RenameError(err, hostFrom, hostTo);
}

int ReplaceCode(const std::string& from, const std::string& to) {
  std::string hostFrom, hostTo;
  if (int code = HostPath(from, hostFrom).Code()) return code;
  if (int code = HostPath(to, hostTo).Code()) return code;  // the destination usually exists
  // The new file takes the old one's permission bits, so rewriting a file that holds passwords
  // never makes it readable to more users than before.
  struct stat old;
  // The bits are set before the rename, so the new file never stands under the destination's name
  // with its earlier ones. When chmod fails, the destination is still untouched. A missing
  // destination, or one that is not a regular file, leaves the source's bits as they are.
  if (Os().stat(hostTo.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      Os().chmod(hostFrom.c_str(), old.st_mode & 07777) != 0) {
    return HostErrorToDos(errno, hostFrom);
  }
  return Os().rename(hostFrom.c_str(), hostTo.c_str()) == 0 ? kOk : RenameError(errno, hostFrom, hostTo);
}

// The stat of the file the path names as a DOS code: StatPath's, or the error of stat itself.
int StatCode(const std::string& path, std::string& host, struct stat& st) {
  int err = 0;
  const int code = StatPath(path, host, st, err);
  return code == kOk && err != 0 ? HostErrorToDos(err, host) : code;
}

}  // namespace

Status Rename(const std::string& from, const std::string& to) {
  return StatusOf(RenameCode(from, to), "rename", from);
}

Status Replace(const std::string& from, const std::string& to) {
  return StatusOf(ReplaceCode(from, to), "rename", from);
}

Status Delete(const std::string& path) {
  std::string host;
  int code = ExactHostPath(path, host).Code();
  if (code == kOk) {
    // unlink removes the name itself: for a symbolic link the link goes and its target stays.
    const int err = CallExactFirst(path, host, [](const std::string& name) {
      return Os().unlink(name.c_str()) == 0 ? 0 : errno;
    });
    if (err != 0) code = HostErrorToDos(err, host);
  }
  return StatusOf(code, "delete", path);
}

Status Link(const std::string& existing, const std::string& newName) {
  std::string hostFrom, hostTo;
  int code = ExactHostPath(existing, hostFrom).Code();
  if (code == kOk) code = HostPathForCreate(newName, hostTo).Code();
  if (code == kOk) {
    const int err = CallExactFirst(existing, hostFrom, [&](const std::string& source) {
      return Os().link(source.c_str(), hostTo.c_str()) == 0 ? 0 : errno;
    });
    // Errors other than EEXIST go through RenameError, which works out whether the source or the
    // new name is to blame.
    if (err != 0) code = err == EEXIST ? kAccessDenied : RenameError(err, hostFrom, hostTo);
  }
  return StatusOf(code, "link", existing);
}

Status GetAttributes(const std::string& path, uint8_t& attributes) {
  std::string host;
  struct stat st;
  if (int code = StatCode(path, host, st)) return Status(code, "get attributes", path);
  attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  // A folder given as "in/.cfg/" would have an empty name part, so trailing separators go first.
  // The size test keeps the root "/" from becoming empty.
  std::string name = host;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  if (NamePart(name).rfind('.', 0) == 0) attributes |= kAttrHidden;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  return Status();
}

Status SetAttributes(const std::string& path, uint8_t attributes) {
  std::string host;
  struct stat st;
  int code = StatCode(path, host, st);
  if (code == kOk) {
    const mode_t old = st.st_mode & 07777;
    // Setting read-only takes the write bit from everyone, and clearing it gives it back to the
    // owner alone: 0664 becomes 0444, then 0644.
    const mode_t mode =
        (attributes & kAttrReadOnly) != 0 ? old & ~(S_IWUSR | S_IWGRP | S_IWOTH) : old | S_IWUSR;
    // Skipping an unchanged mode lets the call succeed on a file whose mode the process may not
    // change.
    if (mode != old && Os().chmod(host.c_str(), mode) != 0) {
      code = HostErrorToDos(errno, host);
    }
  }
  return StatusOf(code, "set attributes", path);
}

bool Exists(const std::string& path) {
  struct stat st;
  return StatHost(path, st);
}

bool SameFile(const std::string& a, const std::string& b) {
  // Folders a run works in are usually in the case index already, which knows which they are.
  std::string hostA, hostB;
  bool same = false;
  auto folderText = [](std::string& host) {
    while (host.size() > 1 && host.back() == '/') host.pop_back();
  };
  if (ExactHostPath(a, hostA).Ok() && ExactHostPath(b, hostB).Ok()) {
    folderText(hostA);
    folderText(hostB);
    // A true result means the index could answer, with the answer itself in `same`; otherwise the
    // stats below decide.
    if (SameIndexedFolder(hostA, hostB, same)) return same;
  }
  // An inode number is unique only within its device, so both must agree.
  struct stat first, second;
  return StatHost(a, first) && StatHost(b, second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return StatHost(path, st) && S_ISDIR(st.st_mode);
}

Status FileSize(const std::string& path, int64_t& size) {
  std::string host;
  struct stat st;
  if (int code = StatCode(path, host, st)) return Status(code, "size", path);
  size = st.st_size;
  return Status();
}

int OpenFolder(const std::string& directory, const std::string& host, int& fd) {
  std::string name = host;
  // Works on a copy of the name, so the caller's `host` stays as it was. O_DIRECTORY makes the
  // open fail on a file, and O_CLOEXEC keeps the descriptor from programs started later. On
  // success the caller owns `fd` and must close it.
  const int err = CallExactFirst(directory, name, [&](const std::string& candidate) {
    fd = Os().open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    return fd < 0 ? errno : 0;
  });
  return fd < 0 ? DirectoryError(err, name) : kOk;
}

Status FreeSpace(const std::string& path, int64_t& bytes) {
  std::string host;
  if (int code = ExactHostPath(path, host).Code()) return Status(code, "free space", path);
  struct statvfs fs;
  const int err = CallExactFirst(path, host, [&](const std::string& name) {
    return Os().statvfs(name.c_str(), &fs) == 0 ? 0 : errno;
  });
  if (err != 0) return Status(HostErrorToDos(err, host), "free space", path);
  // f_bavail counts blocks of f_frsize bytes. Both are widened before the multiplication:
  // 2,000,000 blocks of 4096 bytes are 8,192,000,000 bytes, too many for 32 bits.
  bytes = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
  return Status();
}

Status CommitDir(const std::string& directory) {
  // An empty directory text stands for the current folder.
  std::string host = ".";
  int code = directory.empty() ? kOk : ExactHostPath(directory, host).Code();
  int fd = -1;
  if (code == kOk) code = OpenFolder(directory, host, fd);
  if (code == kOk) {
    // The errno of fsync is turned into a code before close, which may overwrite it; the
    // descriptor is closed whether or not fsync succeeded.
    code = Os().fsync(fd) == 0 ? kOk : ErrnoToDos(errno);
    Os().close(fd);
  }
  return StatusOf(code, "commit", directory);
}

}  // namespace dos
