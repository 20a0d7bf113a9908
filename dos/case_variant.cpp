#include "dos/case_variant.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "dos/ascii_case.h"
#include "dos/local_file_system.h"
#include "dos/os_calls.h"

namespace dos {

namespace {

// The names of one directory, by upper-cased name (a directory filled by other programs may
// hold several that differ only in case).
using NameIndex = std::unordered_map<std::string, std::set<std::string>>;

void AddName(NameIndex& index, const std::string& name) { index[UpperCased(name)].insert(name); }

void RemoveName(NameIndex& index, const std::string& name) {
  auto it = index.find(UpperCased(name));
  if (it == index.end()) return;
  it->second.erase(name);
  if (it->second.empty()) index.erase(it);
}

// The name itself when the directory holds it, else the smallest of its variants.
std::string ExactOrSmallestVariant(const NameIndex& index, const std::string& name) {
  auto it = index.find(UpperCased(name));
  if (it == index.end()) return "";
  return it->second.count(name) != 0 ? name : *it->second.begin();
}

using Inode = std::pair<dev_t, ino_t>;

enum class Reading { kUnreadable, kUnwatchable, kRead };

// Reads the directory's names into the index. Given `inode`, only a directory on a file system
// that reports every change is read, and `inode` receives which directory it is.
Reading ReadNames(const std::string& directory, NameIndex& index, Inode* inode) {
  DIR* dir = Os().opendir(directory.c_str());
  if (dir == nullptr) return Reading::kUnreadable;
  if (inode != nullptr) {
    struct statfs fs;
    struct stat st;
    if (Os().fstatfs(dirfd(dir), &fs) != 0 || !IsLocalFileSystem(fs.f_type) ||
        Os().fstat(dirfd(dir), &st) != 0) {
      Os().closedir(dir);
      return Reading::kUnwatchable;
    }
    *inode = {st.st_dev, st.st_ino};
  }
  while (dirent* entry = Os().readdir(dir)) AddName(index, entry->d_name);
  Os().closedir(dir);
  return Reading::kRead;
}

class CaseIndexCache {
 public:
  CaseIndexCache() { pthread_atfork(&LockForFork, &UnlockAfterFork, &ForgetInChild); }
  ~CaseIndexCache() {
    if (fd_ >= 0) Os().close(fd_);
  }

  static CaseIndexCache& Instance() {
    static CaseIndexCache cache;
    return cache;
  }

  // A path from the root with no "." or ".." in it: it names a folder through its parents' names
  // alone.
  static bool IsPlainAbsolute(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    const std::string padded = path + '/';
    return padded.find("/./") == std::string::npos && padded.find("/../") == std::string::npos;
  }

  bool SameIndexed(const std::string& a, const std::string& b, bool& same) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Events only ever drop paths: one not known now is not known after them either, and the
    // caller's look-up then costs no read of the queue besides.
    if (fd_ < 0 || byPath_.count(a) == 0 || byPath_.count(b) == 0) return false;
    ApplyEvents();
    auto first = byPath_.find(a);
    auto second = byPath_.find(b);
    if (first == byPath_.end() || second == byPath_.end()) return false;
    same = indexes_.at(first->second).inode == indexes_.at(second->second).inode;
    return true;
  }

  bool FindIndexed(const std::string& directory, const std::string& name, std::string& variant) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0 || byPath_.count(directory) == 0) return false;
    ApplyEvents();
    auto known = byPath_.find(directory);
    if (known == byPath_.end()) return false;
    Entry& entry = indexes_.at(known->second);
    entry.lastUse = ++useClock_;
    variant = ExactOrSmallestVariant(entry.names, name);
    return true;
  }

  std::string Find(const std::string& directory, const std::string& name,
                   const struct stat* directoryStat) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ == kNotOpened) fd_ = Os().inotifyInit(IN_NONBLOCK | IN_CLOEXEC);
    // A directory already indexed is known by its inode: the events drained first drop a
    // directory that is gone before its inode number can name another.
    if (fd_ >= 0 && directoryStat != nullptr) {
      ApplyEvents();
      auto known = byInode_.find({directoryStat->st_dev, directoryStat->st_ino});
      if (known != byInode_.end()) {
        Entry& entry = indexes_.at(known->second);
        entry.lastUse = ++useClock_;
        NotePath(directory, known->second);
        return ExactOrSmallestVariant(entry.names, name);
      }
    }
    const int wd = fd_ < 0 ? -1 : Os().inotifyAddWatch(fd_, directory.c_str(), kWatchMask);
    if (wd < 0) return ReadVariant(directory, name);
    auto it = indexes_.find(wd);
    if (it == indexes_.end()) {
      // Changes from here on queue up as events; applied to the read after it, in order, they
      // leave the index as the directory is, whatever happened during the read.
      Entry entry;
      const Reading reading = ReadNames(directory, entry.names, &entry.inode);
      if (reading != Reading::kRead) {
        Os().inotifyRmWatch(fd_, wd);
        return reading == Reading::kUnwatchable ? ReadVariant(directory, name) : "";
      }
      EvictIfFull();
      byInode_[entry.inode] = wd;
      it = indexes_.emplace(wd, std::move(entry)).first;
    }
    it->second.lastUse = ++useClock_;
    ApplyEvents();
    // An overflowed event queue dropped every index, this one too: read it again.
    if (indexes_.count(wd) == 0) {
      Os().inotifyRmWatch(fd_, wd);
      return ReadVariant(directory, name);
    }
    NotePath(directory, wd);
    return ExactOrSmallestVariant(indexes_[wd].names, name);
  }

 private:
  static constexpr int kNotOpened = -2;
  static constexpr size_t kMaxDirectories = 64;
  // The directory's own move drops the paths that named it; its removal drops its index.
  static constexpr uint32_t kWatchMask =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_ONLYDIR;

  struct Entry {
    NameIndex names;
    Inode inode;
    uint64_t lastUse = 0;
    std::vector<std::string> paths;  // the absolute path texts that found it, in byPath_
  };

  // A path that does not hang on the current directory names the directory until the directory
  // itself is moved or removed (a folder above it renamed is not seen: the programs' folders stay
  // where they are while they run).
  void NotePath(const std::string& directory, int wd) {
    if (!IsPlainAbsolute(directory)) return;
    auto [it, added] = byPath_.emplace(directory, wd);
    if (!added) {
      if (it->second == wd) return;
      std::vector<std::string>& before = indexes_.at(it->second).paths;
      before.erase(std::find(before.begin(), before.end(), directory));
      it->second = wd;
    }
    indexes_.at(wd).paths.push_back(directory);
  }

  void ForgetPaths(Entry& entry) {
    for (const std::string& path : entry.paths) byPath_.erase(path);
    entry.paths.clear();
  }

  static std::string ReadVariant(const std::string& directory, const std::string& name) {
    struct stat st;
    std::string exact = directory;
    if (exact.back() != '/') exact += '/';
    exact += name;
    if (Os().lstat(exact.c_str(), &st) == 0) return name;  // one look-up spares reading the directory
    NameIndex names;
    ReadNames(directory, names, nullptr);
    return ExactOrSmallestVariant(names, name);
  }

  void EvictIfFull() {
    if (indexes_.size() < kMaxDirectories) return;
    auto oldest = indexes_.begin();
    for (auto it = indexes_.begin(); it != indexes_.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    Os().inotifyRmWatch(fd_, oldest->first);
    Erase(oldest);
  }

  // Everything queued before the call was read once a read leaves room for the largest event:
  // the kernel stops filling the buffer only when the queue is empty or the next event does not
  // fit. Usually that is the first read.
  void ApplyEvents() {
    constexpr size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;
    alignas(inotify_event) char buffer[64 * 1024];
    while (true) {
      const ssize_t got = Os().readEvents(fd_, buffer, sizeof buffer);
      if (got <= 0) return;  // EAGAIN: nothing more queued
      for (ssize_t pos = 0; pos < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
        pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        Apply(*event);
      }
      if (sizeof buffer - static_cast<size_t>(got) >= kLargestEvent) return;
    }
  }

  void Apply(const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      indexes_.clear();
      byInode_.clear();
      byPath_.clear();
      return;
    }
    auto it = indexes_.find(event.wd);
    if (it == indexes_.end()) return;
    if ((event.mask & IN_IGNORED) != 0) {  // the directory is gone or unmounted
      Erase(it);
      return;
    }
    if ((event.mask & IN_MOVE_SELF) != 0) {
      ForgetPaths(it->second);
      return;
    }
    if (event.len == 0) return;
    const std::string name = event.name;  // NUL-padded
    if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) AddName(it->second.names, name);
    if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) RemoveName(it->second.names, name);
  }

  void Erase(std::unordered_map<int, Entry>::iterator it) {
    byInode_.erase(it->second.inode);
    ForgetPaths(it->second);
    indexes_.erase(it);
  }

  // A forked child shares the change queue with its parent: events it read would be lost to the
  // parent's indexes. So the child starts over with a queue of its own, and the parent's stay
  // whole. The lock is held across the fork, so the child's copy is in a known state.
  static void LockForFork() { Instance().mutex_.lock(); }
  static void UnlockAfterFork() { Instance().mutex_.unlock(); }
  static void ForgetInChild() {
    CaseIndexCache& cache = Instance();
    if (cache.fd_ >= 0) Os().close(cache.fd_);
    cache.fd_ = kNotOpened;
    cache.indexes_.clear();
    cache.byInode_.clear();
    cache.byPath_.clear();
    cache.mutex_.unlock();
  }

  std::mutex mutex_;
  int fd_ = kNotOpened;
  std::unordered_map<int, Entry> indexes_;  // by watch descriptor: one per directory inode
  std::map<Inode, int> byInode_;            // the watch descriptor of each indexed directory
  std::unordered_map<std::string, int> byPath_;  // and of the absolute paths that named one
  uint64_t useClock_ = 0;
};

}  // namespace

bool FindCaseVariantIndexed(const std::string& directory, const std::string& name,
                            std::string& variant) {
  return CaseIndexCache::Instance().FindIndexed(directory, name, variant);
}

bool SameIndexedFolder(const std::string& a, const std::string& b, bool& same) {
  return CaseIndexCache::Instance().SameIndexed(a, b, same);
}

std::string FindCaseVariant(const std::string& directory, const std::string& name,
                            const struct stat* directoryStat) {
  return CaseIndexCache::Instance().Find(directory.empty() ? "." : directory, name, directoryStat);
}

}  // namespace dos
