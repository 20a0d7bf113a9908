/*
 * Holds the table behind Os(): a constant set of real calls and a changeable copy that callers go
 * through. Tests and the fault injection change the copy, and a ScopedOsCalls puts back what it
 * found.
 */
#include "dos/os_calls.h"

#include <stdio.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

#include "dos/fault.h"

namespace dos {

namespace {

// The lambdas give variadic calls such as open and fcntl a fixed signature, or fill in arguments
// that are the same for every caller.
constexpr OsCalls kReal = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .openUnnamed = [](const char* directory, int flags,
                      mode_t mode) { return ::open(directory, O_TMPFILE | flags, mode); },
    .close = ::close,
    .read = ::read,
    .pread = ::pread,
    .write = ::write,
    .pwrite = ::pwrite,
    .copyFileRange = [](int from, int to,
                        size_t n) { return ::copy_file_range(from, nullptr, to, nullptr, n, 0); },
    .lseek = ::lseek,
    .ftruncate = ::ftruncate,
    .futimens = ::futimens,
    .setLock = [](int fd, const struct flock* lock) { return ::fcntl(fd, F_OFD_SETLK, lock); },
    .dupAbove = [](int fd, int lowest) { return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest); },
    .fsync = ::fsync,
    .syncfs = ::syncfs,
    .syncFileRange = [](int fd, unsigned flags) { return ::sync_file_range(fd, 0, 0, flags); },
    .stat = [](const char* path, struct stat* st) { return ::stat(path, st); },
    .lstat = [](const char* path, struct stat* st) { return ::lstat(path, st); },
    .fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); },
    .fstatat = [](int dirFd, const char* name, struct stat* st,
                  int flags) { return ::fstatat(dirFd, name, st, flags); },
    .fstatfs = [](int fd, struct statfs* fs) { return ::fstatfs(fd, fs); },
    .statvfs = [](const char* path, struct statvfs* fs) { return ::statvfs(path, fs); },
    .access = ::access,
    .rename = ::rename,
    .renameNoReplace = [](const char* from,
                          const char* to) {
      // The kernel checks and renames in one step, so no other process can create the target in
      // between.
      return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    },
    .link = ::link,
    // The descriptor's /proc name, followed: linkat with AT_EMPTY_PATH would need a privilege.
    .linkUnnamed = [](int fd, const char* to) {
      // Descriptor 7 becomes /proc/self/fd/7, which is a symbolic link; without AT_SYMLINK_FOLLOW
      // linkat would try to link that entry itself.
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
    },
    .unlink = ::unlink,
    .mkdir = ::mkdir,
    .rmdir = ::rmdir,
    .chmod = ::chmod,
    .chdir = ::chdir,
    .getcwd = ::getcwd,
    .opendir = ::opendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .inotifyInit = ::inotify_init1,
    .inotifyAddWatch = ::inotify_add_watch,
    .inotifyRmWatch = ::inotify_rm_watch,
    .readEvents = ::read,
    .getrlimit = [](int resource,
                    struct rlimit* limit) { return ::getrlimit(resource, limit); },
    .setrlimit = [](int resource,
                    const struct rlimit* limit) { return ::setrlimit(resource, limit); },
};

}  // namespace

const OsCalls& RealOsCalls() { return kReal; }

namespace internal {

// Initialized from a constant, so the table is filled before any dynamic initializer can use it.
OsCalls calls = kReal;

// Runs while Os() initializes its static; calling Os() from here would re-enter that
// initialization, which C++ leaves undefined.
void PrepareCalls() { InjectFaultsFromEnvironment(); }

}  // namespace internal

// Reads through Os() so that faults from the environment are in place before the copy is taken.
ScopedOsCalls::ScopedOsCalls() : saved_(Os()) {}

// Restores every entry, not just the changed ones, so nested scopes must end in reverse order.
ScopedOsCalls::~ScopedOsCalls() { internal::calls = saved_; }

}  // namespace dos
