// Durability in batches: many files made durable together at a fraction of one fsync each.
//
// Code that wants its files durable together is given a batch and adds them to it (Add for an
// open file, AddFolder for a folder's entries) where it would commit them; the batch keeps a
// handle of each (a copy, or the file's own when it is handed over), so that a later close or
// rename loses nothing. Flush then makes all
// of it durable at once: on a local file system one sync of the whole file system and a check of
// each file for a failed write-back; elsewhere one fsync per file. Nothing else in the layer
// knows of batches: File::Commit and CommitDir are an fsync each, always. A program that deletes
// or replaces a file once the copy it added is durable flushes first, and deletes only when the
// flush succeeded.
//
//   dos::CommitBatch batch;
//   ... create and write many files, batch.Add(file) for each ...
//   dos::ThrowIfError(batch.Flush());
//
// Any thread may add to a batch while others add to it or flush it.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dos/file.h"
#include "dos/status.h"

namespace dos {

// What a batch had taken, to be flushed apart from it (on another thread, say) while the next
// files are added to the batch. Move-only; the destructor closes the handles without syncing.
class CommitGroup {
 public:
  CommitGroup() = default;
  ~CommitGroup();
  CommitGroup(CommitGroup&& other) noexcept;
  CommitGroup& operator=(CommitGroup&& other) noexcept;
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  // Makes every file and folder of the group durable and closes their handles. The first
  // failure, that of an early flush the batch made when it was full included, naming the path
  // that failed; the others are still made durable.
  Status Flush();

 private:
  friend class CommitBatch;
  struct Handle {
    int fd;
    std::string pathText;
    dev_t device;
    bool directory;
  };
  void CloseAll();

  std::vector<Handle> handles_;
  Status earlier_;  // the failure of an early flush, reported by Flush
};

class CommitBatch {
 public:
  CommitBatch() = default;
  // Closes the handles of what was not flushed, without syncing: only Flush can say whether the
  // files are durable, so a batch not flushed promises nothing.
  ~CommitBatch() = default;
  CommitBatch(const CommitBatch&) = delete;
  CommitBatch& operator=(const CommitBatch&) = delete;

  // Adds the open file (which stays the caller's): its data is made durable by the next flush.
  // A file added already since the last flush is not added twice. The failure of the file itself
  // ("commit" and its path); a full batch flushes what it holds first, on the caller's thread,
  // and keeps a failure there for its owner's Flush, not for this caller.
  Status Add(const File& file);
  // As Add, taking the file's own handle instead of one of its own: the file is closed (without
  // a close call) and its handle closes once the batch has flushed it. For files written whole
  // and done with. One not published yet (File::CreateUnpublished) is added as by Add, staying
  // the caller's.
  Status Add(File&& file);
  // Adds the folder (the names made, renamed and removed in it), as CommitDir would commit it.
  // A folder added already since the last flush is not opened again.
  Status AddFolder(const std::string& directory);

  // Makes everything added durable: Take().Flush().
  Status Flush();
  // Takes everything added so far, an early flush's failure with it; what is added from now on
  // waits for the next flush or take. An early flush still running on another thread ends first.
  CommitGroup Take();

 private:
  // Keeps the handle `fd` of an open file or folder: a copy of its own, or, when `owned`, fd
  // itself (closed when it is not needed).
  Status Keep(int fd, const std::string& pathText, bool owned = false);
  // Called with mutex_ held: whether a full batch must flush before it takes more.
  bool Full() const;
  // Called with both locks held: what Take takes.
  CommitGroup TakeLocked();

  // Held while a group is taken and flushed early, so that a Take or Flush waits for an early
  // flush that took files added before it. Taken before mutex_, never while holding it.
  std::mutex flushing_;
  std::mutex mutex_;  // guards the members below; never held during a sync
  CommitGroup group_;
  std::set<std::pair<dev_t, ino_t>> seen_;  // the files and folders in group_
  std::set<std::string> folderTexts_;       // the folders in group_, as their callers named them
};

}  // namespace dos
