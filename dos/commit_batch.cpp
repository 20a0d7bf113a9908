#include "dos/commit_batch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "dos/errors.h"
#include "dos/os_calls.h"
#include "dos/local_file_system.h"
#include "dos/open_folder.h"
#include "dos/path.h"

namespace dos {

namespace {

// Every added file keeps a handle until the flush: enough for a batch of a hundred tickets and
// more in one flush, with handles to spare for the program's own files.
constexpr rlim_t kWantedPending = 2048;
constexpr rlim_t kHandlesForTheRest = 256;

// How many handles a batch may hold: the limit of open files is raised (to what the system
// allows) when it is lower than two full batches need (one flushing in the background while the
// next is filled), and the batch flushes early below it.
size_t PendingCapacity() {
  static const size_t capacity = [] {
    const rlim_t wanted = 2 * kWantedPending + kHandlesForTheRest;
    struct rlimit limit;
    if (Os().getrlimit(RLIMIT_NOFILE, &limit) != 0) return static_cast<size_t>(kHandlesForTheRest);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
      struct rlimit raised = limit;
      raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
      if (Os().setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) {
      return static_cast<size_t>(kWantedPending);
    }
    return static_cast<size_t>(limit.rlim_cur / 4);
  }();
  return capacity;
}

Status CommitFailure(int err, const std::string& pathText) {
  return Status(ErrnoToDos(err), "commit", pathText);
}

}  // namespace

CommitGroup::~CommitGroup() { CloseAll(); }

CommitGroup::CommitGroup(CommitGroup&& other) noexcept
    : handles_(std::exchange(other.handles_, {})), earlier_(std::exchange(other.earlier_, {})) {}

CommitGroup& CommitGroup::operator=(CommitGroup&& other) noexcept {
  if (this != &other) {
    CloseAll();
    handles_ = std::exchange(other.handles_, {});
    earlier_ = std::exchange(other.earlier_, {});
  }
  return *this;
}

void CommitGroup::CloseAll() {
  for (const Handle& h : handles_) Os().close(h.fd);
  handles_.clear();
}

Status CommitGroup::Flush() {
  Status failure = std::exchange(earlier_, {});
  auto fail = [&](int err, const std::string& pathText) {
    if (failure.Ok()) failure = CommitFailure(err, pathText);
  };
  std::map<dev_t, bool> synced;  // by device: whether one sync covered it
  for (const Handle& h : handles_) {
    if (synced.count(h.device) != 0) continue;
    struct statfs fs;
    const bool local = Os().fstatfs(h.fd, &fs) == 0 && IsLocalFileSystem(fs.f_type);
    if (local && Os().syncfs(h.fd) != 0) fail(errno, h.pathText);
    synced[h.device] = local;
  }
  for (const Handle& h : handles_) {
    if (!synced[h.device]) {
      if (Os().fsync(h.fd) != 0) fail(errno, h.pathText);
    } else if (!h.directory) {
      // Written back already; this only reports a write-back of this file that failed.
      const unsigned wait =
          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
      if (Os().syncFileRange(h.fd, wait) != 0) {
        fail(errno, h.pathText);
      }
    }
  }
  CloseAll();
  return failure;
}

Status CommitBatch::Add(const File& file) {
  if (file.fd_ < 0) return Status(kFileNotOpen, "commit", file.PathText());
  return Keep(file.fd_, file.PathText());
}

Status CommitBatch::Add(File&& file) {
  if (file.fd_ < 0) return Status(kFileNotOpen, "commit", file.PathText());
  if (file.IsUnpublished()) return Add(static_cast<const File&>(file));
  const std::string pathText = file.PathText();
  return Keep(file.Release(), pathText, true);
}

Status CommitBatch::AddFolder(const std::string& directory) {
  std::string host = ".";
  if (!directory.empty()) {
    if (int code = ExactHostPath(directory, host).Code()) return Status(code, "commit", directory);
  }
  // A name that does not hang on the current directory names the same folder all batch long.
  if (host.front() == '/') {
    std::lock_guard<std::mutex> lock(mutex_);
    if (folderTexts_.count(directory) != 0) return {};
  }
  int fd = -1;
  if (int code = OpenFolder(directory, host, fd)) return Status(code, "commit", directory);
  return Keep(fd, directory, true);
}

Status CommitBatch::Flush() { return Take().Flush(); }

CommitGroup CommitBatch::Take() {
  std::lock_guard<std::mutex> flushing(flushing_);
  std::lock_guard<std::mutex> lock(mutex_);
  return TakeLocked();
}

CommitGroup CommitBatch::TakeLocked() {
  seen_.clear();
  folderTexts_.clear();
  return std::exchange(group_, CommitGroup{});
}

bool CommitBatch::Full() const { return group_.handles_.size() >= PendingCapacity(); }

Status CommitBatch::Keep(int fd, const std::string& pathText, bool owned) {
  // An owned handle the batch does not keep is closed on every way out.
  auto drop = [&] {
    if (owned) Os().close(fd);
  };
  struct stat st;
  if (Os().fstat(fd, &st) != 0) {
    const Status failure = CommitFailure(errno, pathText);
    drop();
    return failure;
  }
  const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
  bool full = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // One handle per file: the first, opened before any of the later writes, sees their errors.
    if (seen_.count(key) != 0) {
      drop();
      return {};
    }
    full = Full();
  }
  if (full) {
    // The syncs run without the lock, so other threads go on adding meanwhile; the failure is
    // the owner's, reported by the next flush.
    std::lock_guard<std::mutex> flushing(flushing_);
    CommitGroup early;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (Full()) early = TakeLocked();
    }
    Status failure = early.Flush();
    std::lock_guard<std::mutex> lock(mutex_);
    if (group_.earlier_.Ok()) group_.earlier_ = std::move(failure);
  }
  const int copy = owned ? fd : Os().dupAbove(fd, 0);
  // No handle left for the batch: the file is made durable at once instead.
  if (copy < 0) return Os().fsync(fd) == 0 ? Status() : CommitFailure(errno, pathText);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!seen_.insert(key).second) {
    Os().close(copy);  // another thread added it meanwhile
    return {};
  }
  group_.handles_.push_back({copy, pathText, st.st_dev, S_ISDIR(st.st_mode)});
  if (S_ISDIR(st.st_mode)) folderTexts_.insert(pathText);
  return {};
}

}  // namespace dos
