#include "dos/commit_batch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "dos/errors.h"
#include "dos/local_file_system.h"
#include "dos/os_calls.h"

namespace dos {

namespace {

// Every noted file keeps a handle until the flush: enough for a batch of a hundred tickets and
// more in one flush, with handles to spare for the program's own files.
constexpr rlim_t kWantedPending = 2048;
constexpr rlim_t kHandlesForTheRest = 256;

// How many handles a batch may hold: the limit of open files is raised (to what the system
// allows) when it is lower than two full batches need (one flushing in the background while the
// next is noted), and the batch flushes early below it.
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

struct Pending {
  int fd;
  std::string pathText;
  dev_t device;
  bool directory;
};

// Makes the noted files durable: one sync per local file system and a check of each file, one
// fsync per file elsewhere. Closes the handles.
CommitBatch::Result FlushAll(std::vector<Pending> pending) {
  CommitBatch::Result result;
  auto fail = [&](int err, const std::string& path) {
    if (result.code != kOk) return;
    result.code = ErrnoToDos(err);
    result.failedPath = path;
  };
  std::map<dev_t, bool> synced;  // by device: whether one sync covered it
  for (const Pending& p : pending) {
    if (synced.count(p.device) != 0) continue;
    struct statfs fs;
    const bool local = Os().fstatfs(p.fd, &fs) == 0 && IsLocalFileSystem(fs.f_type);
    if (local && Os().syncfs(p.fd) != 0) fail(errno, p.pathText);
    synced[p.device] = local;
  }
  for (const Pending& p : pending) {
    if (!synced[p.device]) {
      if (Os().fsync(p.fd) != 0) fail(errno, p.pathText);
    } else if (!p.directory) {
      // Written back already; this only reports a write-back of this file that failed.
      const unsigned wait =
          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
      if (Os().syncFileRange(p.fd, wait) != 0) {
        fail(errno, p.pathText);
      }
    }
    Os().close(p.fd);
  }
  return result;
}

class PendingCommits {
 public:
  bool active = false;

  // Called with the lock held, as every member is.
  int Add(int fd, const std::string& pathText) {
    struct stat st;
    if (Os().fstat(fd, &st) != 0) return ErrnoToDos(errno);
    // One handle per file: the first, opened before any of the later writes, sees their errors.
    if (!seen_.insert({st.st_dev, st.st_ino}).second) return kOk;
    int code = kOk;
    if (pending_.size() >= PendingCapacity()) code = FlushAll(Take()).code;
    const int copy = Os().dupAbove(fd, 0);
    if (copy < 0) {
      seen_.erase({st.st_dev, st.st_ino});
      return Os().fsync(fd) == 0 ? code : ErrnoToDos(errno);
    }
    pending_.push_back({copy, pathText, st.st_dev, S_ISDIR(st.st_mode)});
    if (S_ISDIR(st.st_mode)) folderTexts_.insert(pathText);
    return code;
  }

  bool HasFolder(const std::string& pathText) const { return folderTexts_.count(pathText) != 0; }

  // What is noted so far; the next commits are noted afresh.
  std::vector<Pending> Take() {
    seen_.clear();
    folderTexts_.clear();
    return std::exchange(pending_, {});
  }

  // The flush running on a thread of its own, if any; its result stays for every caller.
  std::shared_future<CommitBatch::Result> background;

 private:
  std::vector<Pending> pending_;
  std::set<std::pair<dev_t, ino_t>> seen_;
  std::set<std::string> folderTexts_;  // the folders noted, as their callers named them
};

std::mutex mutex;
PendingCommits commits;

// The result of the flush running in the background (none: 0), once it has ended. Called without
// the lock, which the flush does not need.
CommitBatch::Result WaitForBackgroundFlush() {
  std::shared_future<CommitBatch::Result> background;
  {
    std::lock_guard<std::mutex> lock(mutex);
    background = commits.background;
  }
  return background.valid() ? background.get() : CommitBatch::Result{};
}

// The flush of everything noted: the background flush's failure first, as it came first.
CommitBatch::Result FlushEverything() {
  CommitBatch::Result result = WaitForBackgroundFlush();
  std::vector<Pending> pending;
  {
    std::lock_guard<std::mutex> lock(mutex);
    commits.background = {};
    pending = commits.Take();
  }
  CommitBatch::Result now = FlushAll(std::move(pending));
  return result.code != kOk ? result : now;
}

}  // namespace

CommitBatch::CommitBatch() {
  std::lock_guard<std::mutex> lock(mutex);
  owner_ = !commits.active;
  commits.active = true;
}

CommitBatch::~CommitBatch() {
  if (!owner_) return;
  FlushEverything();
  std::lock_guard<std::mutex> lock(mutex);
  commits.active = false;
}

int CommitBatch::Flush() {
  const Result result = FlushEverything();
  if (result.code != kOk) failedPath_ = result.failedPath;
  return result.code;
}

CommitBatch::Result CommitBatch::FlushInBackground() {
  const Result previous = WaitForBackgroundFlush();
  std::lock_guard<std::mutex> lock(mutex);
  commits.background = {};
  if (previous.code != kOk) return previous;
  commits.background = std::async(std::launch::async, FlushAll, commits.Take()).share();
  return {};
}

CommitBatch::Result CommitBatch::WaitForBackground() { return WaitForBackgroundFlush(); }

int DeferCommit(int fd, const std::string& pathText) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!commits.active) return -1;
  return commits.Add(fd, pathText);
}

bool FolderCommitNoted(const std::string& pathText) {
  std::lock_guard<std::mutex> lock(mutex);
  return commits.active && commits.HasFolder(pathText);
}

int FlushDeferredCommits() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!commits.active) return kOk;
  }
  return FlushEverything().code;
}

}  // namespace dos
