#include "pelk/durable_batch.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <mutex>
#include <utility>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/text.h"

namespace pelk {

namespace {

// A bare name such as COPY.ZIP has no folder part; "." then names the current folder, so there is
// one to commit.
std::string FolderOf(const std::string& path) {
  std::string folder = dos::DirectoryPart(path);
  return folder.empty() ? "." : folder;
}

}  // namespace

void DurableBatch::Written(const std::string& path) {
  if (writtenSet_.insert(path).second) written_.push_back(path);
}

void DurableBatch::Committed(const std::string& path) { committedFolders_.insert(FolderOf(path)); }

void DurableBatch::DeleteAfterFlush(const std::string& path) {
  deletions_.push_back(path);
  // A path queued twice is held twice here, so it counts as pending until both deletions are done.
  deletionKeys_.insert(fido::UpperText(path));
}

bool DurableBatch::WillDelete(const std::string& path) const {
  return deletionKeys_.count(fido::UpperText(path)) != 0;
}

void DurableBatch::Checkpoint() {
  try {
    flushWork_.Wait();
  } catch (...) {
    FinishAll();  // the flush's failure, or one of a deletion behind it
    throw;
  }
  Settle(false);
  NoteWritten();
  flushing_ = commits_.Take();
  toDeleteAfterFlush_ = std::exchange(deletions_, {});
  flushWork_.Run([this] { FlushGroup(); });
}

void DurableBatch::Flush() {
  Checkpoint();
  FinishAll();
  NoteWritten();
  dos::ThrowIfError(commits_.Flush());
}

void DurableBatch::NoteWritten() {
  std::set<std::string> folders = std::exchange(deletedFolders_, {});
  folders.insert(committedFolders_.begin(), committedFolders_.end());
  committedFolders_.clear();
  for (const std::string& path : written_) {
    dos::File file;
    const dos::Status opened = file.Open(path, dos::Access::kRead);
    // One gone already was taken by someone else (a mailer that sent it): nothing to keep.
    if (opened.Code() == dos::kFileNotFound) continue;
    dos::ThrowIfError(opened);
    dos::ThrowIfError(commits_.Add(std::move(file)));
    folders.insert(FolderOf(path));
  }
  for (const std::string& folder : folders) dos::ThrowIfError(commits_.AddFolder(folder));
  written_.clear();
  writtenSet_.clear();
}

void DurableBatch::FlushGroup() {
  // Nothing goes before its copies are on disk.
  dos::ThrowIfError(flushing_.Flush());
  {
    std::lock_guard<std::mutex> lock(handOff_);
    std::move(toDeleteAfterFlush_.begin(), toDeleteAfterFlush_.end(), std::back_inserter(flushed_));
  }
  toDeleteAfterFlush_.clear();
  // A deletion that failed meanwhile is thrown here; what was flushed then waits for the next run
  // or flush.
  deleteWork_.Run([this] { DeleteFlushed(); });
}

void DurableBatch::DeleteFlushed() {
  std::unique_lock<std::mutex> lock(handOff_);
  while (!flushed_.empty()) {
    const std::string path = flushed_.front();
    lock.unlock();
    const dos::Status deleted = dos::Delete(path);
    // One already gone was taken by someone else: nothing to keep.
    if (deleted.Code() != dos::kFileNotFound) dos::ThrowIfError(deleted);
    lock.lock();
    flushed_.pop_front();
    deleted_.push_back(path);
  }
}

void DurableBatch::FinishAll() {
  std::exception_ptr failure;
  try {
    flushWork_.Wait();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    deleteWork_.Wait();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  Settle(true);
  if (failure) std::rethrow_exception(failure);
}

void DurableBatch::Settle(bool putBack) {
  std::lock_guard<std::mutex> lock(handOff_);
  for (const std::string& path : deleted_) {
    deletionKeys_.erase(deletionKeys_.find(fido::UpperText(path)));
    deletedFolders_.insert(FolderOf(path));
  }
  deleted_.clear();
  if (!putBack) return;
  // The oldest first: what was flushed, then what waited for the flush, then those queued since.
  deletions_.insert(deletions_.begin(), toDeleteAfterFlush_.begin(), toDeleteAfterFlush_.end());
  deletions_.insert(deletions_.begin(), flushed_.begin(), flushed_.end());
  toDeleteAfterFlush_.clear();
  flushed_.clear();
}

}  // namespace pelk
