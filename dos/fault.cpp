/*
 * Swaps entries of the OS call table for wrappers that count one thread's calls and make a chosen
 * one fail or end the process. Install saves the table, points `active` at the injection and puts
 * the wrappers in. Each wrapper asks Before what to do, then normally goes on to the saved entry.
 * When unsynced data is to be lost, the wrappers for opening, writing, syncing, renaming and
 * deleting also inform UnsyncedFiles, which Crash uses to put files back. DOS_FAULT sets a plan
 * for the whole process, FaultInjection for one scope; both share the single `active` slot.
 */
#include "dos/fault.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "dos/unsynced_files.h"

namespace dos {

namespace {

// The same value as kCrashExitStatus in fault_testing.h and the 99 in the tests; they have to
// change together.
constexpr int kCrashExit = 99;

// Tries the names first, then a decimal number; 0 means the text is neither.
int ErrnoByName(const std::string& name) {
  static const struct {
    const char* name;
    int value;
  } kNames[] = {
      {"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EACCES", EACCES},
      {"EROFS", EROFS},   {"ENOENT", ENOENT}, {"EPERM", EPERM},
      {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},   {"EEXIST", EEXIST},
      {"EBUSY", EBUSY},   {"EMFILE", EMFILE}, {"ENOMEM", ENOMEM},
      {"EAGAIN", EAGAIN}, {"EXDEV", EXDEV},   {"ENOTDIR", ENOTDIR},
      {"EISDIR", EISDIR}, {"EINVAL", EINVAL}, {"ENOTEMPTY", ENOTEMPTY},
  };
  for (const auto& entry : kNames) {
    if (name == entry.name) return entry.value;
  }
  char* end = nullptr;
  long number = std::strtol(name.c_str(), &end, 10);
  // The whole text has to be a number: "28" gives 28, while "28x" stops at the x and gives 0.
  // Empty text needs its own check because strtol then leaves `end` on the terminator.
  return !name.empty() && *end == '\0' && number > 0 && number < 4096 ? static_cast<int>(number)
                                                                      : 0;
}

// 0 can stand for unreadable text because counted calls are numbered from 1.
long PositiveNumber(const std::string& text) {
  char* end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && number > 0 ? number : 0;
}

// ORs the named kinds together: "change+read" gives 1 | 2 = 3. One unknown name makes the whole
// result 0, which the caller takes as a refusal.
unsigned KindsByName(const std::string& text) {
  static const struct {
    const char* name;
    unsigned kinds;
  } kKinds[] = {{"change", kChangeOps}, {"read", kReadOps}, {"lock", kLockOps},
                {"close", kCloseOps},   {"look", kLookOps}, {"all", kAllOps}};
  unsigned kinds = 0;
  size_t start = 0;
  // The test is <= so that a trailing "+" still yields an empty last name, which matches no kind:
  // "read+" is refused.
  while (start <= text.size()) {
    size_t plus = text.find('+', start);
    if (plus == std::string::npos) plus = text.size();
    const std::string name = text.substr(start, plus - start);
    unsigned one = 0;
    for (const auto& kind : kKinds) {
      if (name == kind.name) one = kind.kinds;
    }
    if (one == 0) return 0;
    kinds |= one;
    start = plus + 1;
  }
  return kinds;
}

// Reads one item into the plan. On false, fields set before the bad part was found keep their new
// values, so the plan is not to be used then.
bool ReadItem(const std::string& item, FaultPlan& plan, bool& printCount) {
  if (item == "count") {
    printCount = true;
    return true;
  }
  // rfind with position 0 can match only at the start, which makes it a prefix test. A later ops=
  // item replaces an earlier one.
  if (item.rfind("ops=", 0) == 0) return (plan.counted = KindsByName(item.substr(4))) != 0;
  if (item.rfind("crash=", 0) == 0) {
    std::string number = item.substr(6);
    const size_t colon = number.find(':');
    // In "crash=3:lose" the number text is "3:lose"; the suffix is checked, then cut off to leave
    // "3".
    if (colon != std::string::npos) {
      if (number.substr(colon + 1) != "lose") return false;
      plan.loseUnsynced = true;
      number.resize(colon);
    }
    return (plan.crashAt = PositiveNumber(number)) != 0;
  }
  if (item.rfind("fail=", 0) == 0) {
    const size_t colon = item.find(':');
    if (colon == std::string::npos) return false;
    // In "fail=2:ENOSPC" the colon is at 6, so one character from 5 on, "2", is the call number.
    plan.failAt = PositiveNumber(item.substr(5, colon - 5));
    plan.failErrno = ErrnoByName(item.substr(colon + 1));
    return plan.failAt != 0 && plan.failErrno != 0;
  }
  return false;
}

bool IsMainThread() {
  // On Linux the main thread's id equals the process id. The answer is kept per thread, so gettid
  // runs once in each.
  static thread_local const bool isMain = gettid() == getpid();
  return isMain;
}

// The fault in force. Its counter is touched by the counted thread alone; the bookkeeping of the
// crash that loses unsynced data by every thread, under its own lock.
struct Injection {
  FaultPlan plan;
  // The table as it stood before Install. The wrappers call through it; calling the live table
  // would lead them back into themselves.
  OsCalls previous;
  // When true, `owner` is ignored and the process's main thread is counted.
  bool mainThreadOnly = false;
  std::thread::id owner;
  long seen = 0;
  // Null unless the plan asks to lose unsynced data; whether it is set is what switches the
  // tracking on.
  std::unique_ptr<UnsyncedFiles> unsynced;

  bool OnCountedThread() const {
    return mainThreadOnly ? IsMainThread() : std::this_thread::get_id() == owner;
  }
};

// Not owned: it points at a function's static object. The wrappers use it without a null check, so
// it has to be set for as long as they are in the table.
Injection* active = nullptr;

[[noreturn]] void Crash() {
  if (active->unsynced) active->unsynced->DropUnsynced();
  // _exit runs no exit handlers and flushes no stdio buffers, so buffered output is lost and no
  // count is printed.
  _exit(kCrashExit);
}

// 0 to go on with the call, else the errno it fails with.
int Before(unsigned kind) {
  Injection& injection = *active;
  // Other kinds and other threads leave before the counter, so they neither shift the numbering
  // nor touch `seen`.
  if ((injection.plan.counted & kind) == 0 || !injection.OnCountedThread()) return 0;
  const long number = ++injection.seen;
  // Numbers start at 1, so a plan value of 0 never matches. If both values name the same call, the
  // crash wins. With fail=2, calls 1 and 3 go through and only call 2 fails.
  if (number == injection.plan.crashAt) Crash();
  return number == injection.plan.failAt ? injection.plan.failErrno : 0;
}

// Reports failure as the replaced calls do: a null pointer from opendir or getcwd, -1 from those
// returning numbers, with errno set.
template <typename R>
R Failed(int err) {
  errno = err;
  if constexpr (std::is_pointer_v<R>) {
    return nullptr;
  } else {
    return static_cast<R>(-1);
  }
}

// The bookkeeping's lock, held across the tracked call so that a crash on another thread
// restores files no later call then changes. Empty outside the mode that loses unsynced data.
std::unique_lock<std::mutex> Track() {
  return active->unsynced ? active->unsynced->Lock() : std::unique_lock<std::mutex>();
}

template <auto Member, unsigned Kind>
struct Counted;

// The result and argument types are deduced from the table member, so Call has exactly the
// signature that entry needs. It is a plain function without captures, which is why its state
// comes from `active`.
template <typename R, typename... A, R (*OsCalls::*Member)(A...), unsigned Kind>
struct Counted<Member, Kind> {
  static R Call(A... args) {
    if (int err = Before(Kind)) return Failed<R>(err);
    return (active->previous.*Member)(args...);
  }
};

// A close always closes: its failure is reported after.
template <auto Member, unsigned Kind>
struct ClosesAnyway;

template <typename R, typename... A, R (*OsCalls::*Member)(A...), unsigned Kind>
struct ClosesAnyway<Member, Kind> {
  static R Call(A... args) {
    const int err = Before(Kind);
    R result = (active->previous.*Member)(args...);
    // The injected errno is set last, so the real close cannot overwrite it. A crash, by contrast,
    // happens inside Before, ahead of the close.
    return err != 0 ? Failed<R>(err) : result;
  }
};

int OpenFile(const char* path, int flags, mode_t mode) {
  // Opening an existing file counts as a look even when it is opened for writing; only O_CREAT or
  // O_TRUNC makes it a change.
  const bool changes = (flags & (O_CREAT | O_TRUNC)) != 0;
  if (int err = Before(changes ? kChangeOps : kLookOps)) return Failed<int>(err);
  auto lock = Track();
  if (!lock.owns_lock() || !changes) return active->previous.open(path, flags, mode);
  // Has to come before the open, which may empty the file or create the name.
  UnsyncedFiles::Opening opening = active->unsynced->BeforeOpen(path, flags);
  const int fd = active->previous.open(path, flags, mode);
  if (fd >= 0) active->unsynced->AfterOpen(opening, fd);
  return fd;
}

int OpenUnnamed(const char* directory, int flags, mode_t mode) {
  if (int err = Before(kChangeOps)) return Failed<int>(err);
  auto lock = Track();
  const int fd = active->previous.openUnnamed(directory, flags, mode);
  if (fd >= 0 && lock.owns_lock()) active->unsynced->AfterOpenUnnamed(fd, directory);
  return fd;
}

int LinkUnnamed(int fd, const char* to) {
  if (int err = Before(kChangeOps)) return Failed<int>(err);
  auto lock = Track();
  const int result = active->previous.linkUnnamed(fd, to);
  if (result == 0 && lock.owns_lock()) active->unsynced->AfterLinkUnnamed(fd, to);
  return result;
}

ssize_t Write(int fd, const void* buffer, size_t n) {
  if (int err = Before(kChangeOps)) return Failed<ssize_t>(err);
  auto lock = Track();
  // Runs first, while the file still has its old contents.
  if (lock.owns_lock()) active->unsynced->BeforeWrite(fd);
  return active->previous.write(fd, buffer, n);
}

ssize_t PWrite(int fd, const void* buffer, size_t n, off_t offset) {
  if (int err = Before(kChangeOps)) return Failed<ssize_t>(err);
  auto lock = Track();
  if (lock.owns_lock()) active->unsynced->BeforeWrite(fd);
  return active->previous.pwrite(fd, buffer, n, offset);
}

ssize_t CopyFileRange(int from, int to, size_t n) {
  if (int err = Before(kChangeOps)) return Failed<ssize_t>(err);
  auto lock = Track();
  // Only the destination is changed, so only it is recorded.
  if (lock.owns_lock()) active->unsynced->BeforeWrite(to);
  return active->previous.copyFileRange(from, to, n);
}

int Truncate(int fd, off_t length) {
  if (int err = Before(kChangeOps)) return Failed<int>(err);
  auto lock = Track();
  if (lock.owns_lock()) active->unsynced->BeforeWrite(fd);
  return active->previous.ftruncate(fd, length);
}

int Fsync(int fd) {
  if (int err = Before(kChangeOps)) return Failed<int>(err);
  // Runs outside the lock, so tracked calls on other threads need not wait for the disk. Only a
  // successful sync is recorded as a commit.
  const int result = active->previous.fsync(fd);
  auto lock = Track();
  if (result == 0 && lock.owns_lock()) active->unsynced->AfterCommit(fd);
  return result;
}

int Syncfs(int fd) {
  if (int err = Before(kChangeOps)) return Failed<int>(err);
  uint64_t started = 0;
  {
    auto lock = Track();
    // Read before the sync starts, because a file written while syncfs runs may not be covered by
    // it. The block releases the lock, which the second Track below takes again.
    if (lock.owns_lock()) started = active->unsynced->Generation();
  }
  const int result = active->previous.syncfs(fd);
  auto lock = Track();
  if (result == 0 && lock.owns_lock()) active->unsynced->AfterSyncAll(started);
  return result;
}

// Serves rename, renameNoReplace and link alike: each takes two paths and, on success, gives a
// file the name `to`.
template <int (*OsCalls::*Member)(const char*, const char*)>
int Renames(const char* from, const char* to) {
  if (int err = Before(kChangeOps)) return Failed<int>(err);
  auto lock = Track();
  const int result = (active->previous.*Member)(from, to);
  if (result == 0 && lock.owns_lock()) active->unsynced->AfterRename(to);
  return result;
}

int Unlink(const char* path) {
  if (int err = Before(kChangeOps)) return Failed<int>(err);
  auto lock = Track();
  if (!lock.owns_lock()) return active->previous.unlink(path);
  // Worked out while the name still exists; it is used only if the unlink succeeds.
  const std::string gone = active->unsynced->AbsolutePath(path);
  const int result = active->previous.unlink(path);
  if (result == 0) active->unsynced->AfterUnlink(gone);
  return result;
}

// The order matters: the table is copied before any entry changes, and `active` is set before the
// first wrapper can be called.
void Install(Injection& injection) {
  if (active != nullptr) {
    std::fprintf(stderr, "dos: a fault is injected already; one at a time\n");
    std::abort();
  }
  injection.previous = internal::calls;
  if (injection.plan.loseUnsynced) {
    // Gets the saved table, not the wrappers, so that its own calls are neither counted nor
    // failed.
    injection.unsynced = std::make_unique<UnsyncedFiles>(injection.previous);
  }
  active = &injection;
  OsCalls& c = internal::calls;
  c.open = OpenFile;
  c.openUnnamed = OpenUnnamed;
  c.close = ClosesAnyway<&OsCalls::close, kCloseOps>::Call;
  // The kind given with each entry decides which ops= name counts it.
  c.read = Counted<&OsCalls::read, kReadOps>::Call;
  c.pread = Counted<&OsCalls::pread, kReadOps>::Call;
  c.write = Write;
  c.pwrite = PWrite;
  c.copyFileRange = CopyFileRange;
  c.lseek = Counted<&OsCalls::lseek, kLookOps>::Call;
  c.ftruncate = Truncate;
  c.futimens = Counted<&OsCalls::futimens, kChangeOps>::Call;
  c.setLock = Counted<&OsCalls::setLock, kLockOps>::Call;
  c.dupAbove = Counted<&OsCalls::dupAbove, kLookOps>::Call;
  c.fsync = Fsync;
  c.syncfs = Syncfs;
  // Counted as a change but not recorded as a commit, unlike fsync and syncfs.
  c.syncFileRange = Counted<&OsCalls::syncFileRange, kChangeOps>::Call;
  c.stat = Counted<&OsCalls::stat, kLookOps>::Call;
  c.lstat = Counted<&OsCalls::lstat, kLookOps>::Call;
  c.fstat = Counted<&OsCalls::fstat, kLookOps>::Call;
  c.fstatat = Counted<&OsCalls::fstatat, kLookOps>::Call;
  c.fstatfs = Counted<&OsCalls::fstatfs, kLookOps>::Call;
  c.statvfs = Counted<&OsCalls::statvfs, kLookOps>::Call;
  c.access = Counted<&OsCalls::access, kLookOps>::Call;
  c.rename = Renames<&OsCalls::rename>;
  c.renameNoReplace = Renames<&OsCalls::renameNoReplace>;
  c.link = Renames<&OsCalls::link>;
  c.linkUnnamed = LinkUnnamed;
  c.unlink = Unlink;
  c.mkdir = Counted<&OsCalls::mkdir, kChangeOps>::Call;
  c.rmdir = Counted<&OsCalls::rmdir, kChangeOps>::Call;
  c.chmod = Counted<&OsCalls::chmod, kChangeOps>::Call;
  c.chdir = Counted<&OsCalls::chdir, kLookOps>::Call;
  c.getcwd = Counted<&OsCalls::getcwd, kLookOps>::Call;
  c.opendir = Counted<&OsCalls::opendir, kLookOps>::Call;
  c.readdir = Counted<&OsCalls::readdir, kLookOps>::Call;
  c.closedir = ClosesAnyway<&OsCalls::closedir, kCloseOps>::Call;
  c.inotifyInit = Counted<&OsCalls::inotifyInit, kLookOps>::Call;
  c.inotifyAddWatch = Counted<&OsCalls::inotifyAddWatch, kLookOps>::Call;
  c.inotifyRmWatch = Counted<&OsCalls::inotifyRmWatch, kLookOps>::Call;
  c.getrlimit = Counted<&OsCalls::getrlimit, kLookOps>::Call;
  c.setrlimit = Counted<&OsCalls::setrlimit, kLookOps>::Call;
}

void PrintCount() { std::fprintf(stderr, "dos: %ld counted operations\n", active->seen); }

}  // namespace

bool ParseFaultPlan(const std::string& text, FaultPlan& plan, bool& printCount) {
  plan = {};
  printCount = false;
  size_t start = 0;
  // As in KindsByName, <= lets empty text or a trailing comma produce an empty item, which
  // ReadItem refuses. For "count,fail=2:EIO" the comma is at 5 and the second item starts at 6.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (!ReadItem(text.substr(start, comma - start), plan, printCount)) return false;
    start = comma + 1;
  }
  return true;
}

FaultInjection::FaultInjection(const FaultPlan& plan) {
  // If DOS_FAULT has put a fault in force, Install then finds `active` set and aborts.
  Os();  // a fault asked of the process is in force first
  static Injection injection;
  // The object is static and reused, so the counter and bookkeeping of an earlier scope are
  // cleared here.
  injection = Injection{};
  injection.plan = plan;
  injection.owner = std::this_thread::get_id();
  Install(injection);
}

// Other threads must be out of the wrappers by now, since those read `active` without a lock.
FaultInjection::~FaultInjection() {
  internal::calls = active->previous;
  active = nullptr;
}

long FaultInjection::Counted() const { return active->seen; }

void InjectFaultsFromEnvironment() {
  const char* value = std::getenv("DOS_FAULT");
  if (value == nullptr || *value == '\0') return;
  FaultPlan plan;
  bool printCount = false;
  if (!ParseFaultPlan(value, plan, printCount)) {
    std::fprintf(stderr,
                 "dos: DOS_FAULT \"%s\" is not fail=N:ERRNO, crash=N[:lose], ops=KINDS or count "
                 "(items separated by commas)\n",
                 value);
    // Ends the process without exit handlers; the message is already out, as stderr is unbuffered.
    _exit(2);
  }
  // Kept to the end of the process: the count is printed at exit.
  static Injection injection;
  injection.plan = plan;
  injection.mainThreadOnly = true;
  Install(injection);
  // Registered after the static object was constructed, so at exit PrintCount runs before that
  // object is destroyed.
  if (printCount) std::atexit(PrintCount);
}

}  // namespace dos
