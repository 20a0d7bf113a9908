// The one table of operating-system calls the layer makes. Every file, folder, lock, sync and
// change-event call of dos/ goes through Os(), so a test can replace any entry in-process
// (ScopedOsCalls) and the fault injection (fault.h) is one such replacement. The defaults are the
// real calls; the price is one indirect call each.
//
// Entries keep the system calls' conventions: -1 (or nullptr) and errno on failure.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace dos {

struct OsCalls {
  // Files. `open` always gets a mode (0666 unless the caller says otherwise).
  int (*open)(const char* path, int flags, mode_t mode);
  // open(directory, O_TMPFILE | flags): a file with no name yet in the folder.
  int (*openUnnamed)(const char* directory, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, size_t n);
  ssize_t (*pread)(int fd, void* buffer, size_t n, off_t offset);
  ssize_t (*write)(int fd, const void* buffer, size_t n);
  ssize_t (*pwrite)(int fd, const void* buffer, size_t n, off_t offset);
  // copy_file_range from and to the files' positions.
  ssize_t (*copyFileRange)(int from, int to, size_t n);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*ftruncate)(int fd, off_t length);
  int (*futimens)(int fd, const timespec times[2]);
  // fcntl: F_OFD_SETLK (locks and unlocks), F_DUPFD_CLOEXEC.
  int (*setLock)(int fd, const struct flock* lock);
  int (*dupAbove)(int fd, int lowest);

  // Durability.
  int (*fsync)(int fd);
  int (*syncfs)(int fd);
  // sync_file_range over the whole file.
  int (*syncFileRange)(int fd, unsigned flags);

  // Looking at names and files.
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*fstat)(int fd, struct stat* st);
  int (*fstatat)(int dirFd, const char* name, struct stat* st, int flags);
  int (*fstatfs)(int fd, struct statfs* fs);
  int (*statvfs)(const char* path, struct statvfs* fs);
  int (*access)(const char* path, int mode);

  // Changing names.
  int (*rename)(const char* from, const char* to);
  // renameat2 with RENAME_NOREPLACE, relative to the current folder.
  int (*renameNoReplace)(const char* from, const char* to);
  int (*link)(const char* from, const char* to);
  // linkat of an open file with no name (openUnnamed) under `to`; never replaces (EEXIST).
  int (*linkUnnamed)(int fd, const char* to);
  int (*unlink)(const char* path);
  int (*mkdir)(const char* path, mode_t mode);
  int (*rmdir)(const char* path);
  int (*chmod)(const char* path, mode_t mode);

  // Folders.
  int (*chdir)(const char* path);
  char* (*getcwd)(char* buffer, size_t size);
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  int (*inotifyInit)(int flags);
  int (*inotifyAddWatch)(int fd, const char* path, uint32_t mask);
  int (*inotifyRmWatch)(int fd, int watch);
  // read on a change-event queue: never counted, as its failure is nothing a disk does.
  ssize_t (*readEvents)(int fd, void* buffer, size_t n);

  // The limit of open files.
  int (*getrlimit)(int resource, struct rlimit* limit);
  int (*setrlimit)(int resource, const struct rlimit* limit);
};

// The real calls.
const OsCalls& RealOsCalls();

namespace internal {
extern OsCalls calls;
void PrepareCalls();
}  // namespace internal

// The table in use. The first use reads DOS_FAULT (fault.h), so that a fault asked of a child
// process is in the table before its first call.
inline const OsCalls& Os() {
  static const bool prepared = (internal::PrepareCalls(), true);
  (void)prepared;
  return internal::calls;
}

// Replaces entries of the table for one scope and puts the whole table back at its end. Change
// entries through Calls() while no other thread of the layer runs; scopes nest.
class ScopedOsCalls {
 public:
  ScopedOsCalls();
  ~ScopedOsCalls();
  ScopedOsCalls(const ScopedOsCalls&) = delete;
  ScopedOsCalls& operator=(const ScopedOsCalls&) = delete;

  OsCalls& Calls() { return internal::calls; }
  // The entries as they were when the scope began, to pass calls on to.
  const OsCalls& Previous() const { return saved_; }

 private:
  OsCalls saved_;
};

}  // namespace dos
