// What a crash that loses the page cache would take: for each file written since its last commit,
// what it held at that commit; for each file created since, whether its name is durable yet.
// Test-only bookkeeping behind `crash=N:lose` (fault.h); every call it makes goes to the table it
// is given, so it is itself neither counted nor failed.
//
// The model: files are durable as found when first written (what was there before the process
// counts as on disk); an fsync of a file commits its bytes and its name; an fsync of a folder
// commits the names of the files created in it (empty, unless their bytes were committed too); a
// syncfs commits everything written before it began. Renames, deletions and folders are kept as
// they happened; files written by child programs are not seen. A file made without a name
// (O_TMPFILE) is lost whole until it is linked; its link is a created name as a new file's is,
// holding the bytes committed before it (none unless a commit since its last write covered them).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "dos/os_calls.h"

namespace dos {

class UnsyncedFiles {
 public:
  explicit UnsyncedFiles(const OsCalls& calls) : calls_(calls) {}

  // Held across each noted call, so that no call changes a file after the crash restored it.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  // An open that creates or truncates: what the file held before it, when it is not noted yet.
  struct Opening {
    bool existed = false;
    bool snapshot = false;
    std::string content;
  };
  Opening BeforeOpen(const char* path, int flags);
  void AfterOpen(const Opening& opening, int fd);
  // After a file with no name was opened in the folder.
  void AfterOpenUnnamed(int fd, const char* directory);
  // After the file with no name got the name `to`.
  void AfterLinkUnnamed(int fd, const char* to);
  // Before the bytes of the open file change (a write, a truncation, a copy into it).
  void BeforeWrite(int fd);
  // After a successful fsync of the file or folder.
  void AfterCommit(int fd);
  // The clock of noted changes, read when a syncfs begins and passed to AfterSyncAll.
  uint64_t Generation() const { return clock_; }
  void AfterSyncAll(uint64_t started);
  // After a rename or link onto `to`: a noted file there keeps its record under its new name.
  void AfterRename(const char* to);
  std::string AbsolutePath(const char* path) const;
  void AfterUnlink(const std::string& absolutePath);

  // The crash: every noted file back to its committed bytes, every file whose name was never
  // committed removed. Takes the lock and keeps it, as the process ends right after.
  void DropUnsynced();

 private:
  using Key = std::pair<dev_t, ino_t>;
  struct Entry {
    std::string path;  // absolute
    bool created = false;
    std::string committed;
    Key folder{};  // of a created file, whose commit makes its name durable
    uint64_t lastChange = 0;
    bool unnamed = false;         // no name yet: `path` is empty
    bool bytesCommitted = false;  // of an unnamed file: a commit covered its last write
  };

  bool KeyOf(int fd, Key& key, bool& directory) const;
  // Notes a change of the regular file behind fd: true, with its key, when nothing is known of the
  // file yet; a file already known only takes the time of the change.
  bool IsFirstChange(int fd, Key& key);
  std::string PathOf(int fd) const;
  bool ReadWhole(const std::string& path, std::string& content) const;

  const OsCalls calls_;
  std::mutex mutex_;
  std::map<Key, Entry> entries_;
  uint64_t clock_ = 0;
};

}  // namespace dos
