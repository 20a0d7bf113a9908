// Durability in batches: many files made durable together at a fraction of one fsync each.
//
// While a CommitBatch exists, File::Commit and CommitDir in this process only note what is to be
// made durable (with a handle of their own, so that a later close or rename loses nothing) and
// answer 0 after the same checks as ever. Flush then makes all of it durable at once (or
// FlushInBackground, while the program goes on): on a local file system one sync of the whole
// file system and a check of each file for a failed write-back; elsewhere one fsync per file. A
// Replace flushes first, so that a file committed and then put in place of another is on disk
// before the other goes. A Rename to a new name does not wait (at worst a crash leaves that name
// without the contents written under it), nor does a Delete: a program that removes a file once
// its copy is durable flushes first, as it must anyway to know that the copy is.
//
//   dos::CommitBatch batch;
//   ... create, write and Commit many files ...
//   dos::ThrowIfError(batch.Flush(), "commit", batch.FailedPath());
#pragma once

#include <string>

namespace dos {

class CommitBatch {
 public:
  // A batch made while another exists joins it: flushing either flushes both.
  CommitBatch();
  // Flushes what is left; a failure there is not reported, so call Flush first.
  ~CommitBatch();
  CommitBatch(const CommitBatch&) = delete;
  CommitBatch& operator=(const CommitBatch&) = delete;

  // Makes everything noted durable, after waiting for a flush running in the background. 0, or the
  // DOS error of the first file that failed (the others are still made durable); FailedPath then
  // names it.
  int Flush();
  const std::string& FailedPath() const { return failedPath_; }

  struct Result {
    int code = 0;  // 0, or the DOS error of the first file that failed
    std::string failedPath;
  };
  // Takes everything noted so far and makes it durable on a thread of its own, while the commits
  // that follow are noted for the next flush. A flush still running in the background is waited
  // for first; when it failed, its result is returned and nothing new is started.
  Result FlushInBackground();
  // The result of the flush started last in the background once it has ended (0 when none was
  // started, or when a Flush has come since). Any thread may wait; each gets the same result.
  static Result WaitForBackground();

 private:
  bool owner_;
  std::string failedPath_;
};

// For the layer's own commits: when a batch is open, notes a handle of the open file or directory
// `fd` (which stays the caller's) and returns 0, or the error of a flush the batch had to make to
// take it; -1 when no batch is open and the caller syncs itself.
int DeferCommit(int fd, const std::string& pathText);

// For CommitDir: whether an open batch has noted the folder of this name already, so that a
// folder committed after each of many files in it is opened once per batch. (On a local file
// system the batch's one sync covers every folder anyway.)
bool FolderCommitNoted(const std::string& pathText);

// For Replace: flushes an open batch, the part flushing in the background included; 0 when there
// is none.
int FlushDeferredCommits();

}  // namespace dos
