/*
 * Keeps deletions behind the commits they depend on. Paths gather in the batch until Checkpoint
 * commits them, starts a background flush and hands the queued deletions to a thread that waits
 * for it. Errors from that thread surface at the next Checkpoint or at Flush, which collects its
 * result first.
 */
#include "pelk/durable_batch.h"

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
  // Has to come before NoteWritten, which commits the folders this call adds to deletedFolders_.
  FinishDeleting();
  NoteWritten();
  const dos::CommitBatch::Result earlier = commits_.FlushInBackground();
  dos::ThrowIfError(earlier.code, "commit", earlier.failedPath);
  deleter_.Start(std::exchange(deletions_, {}), dos::CommitBatch::WaitForBackground);
}

void DurableBatch::Flush() {
  Checkpoint();
  FinishDeleting();
  // This second pass picks up the folders changed by the deletions Checkpoint has just started.
  NoteWritten();
  dos::ThrowIfError(commits_.Flush(), "commit", commits_.FailedPath());
}

void DurableBatch::NoteWritten() {
  std::set<std::string> folders = std::exchange(deletedFolders_, {});
  folders.insert(committedFolders_.begin(), committedFolders_.end());
  committedFolders_.clear();
  for (const std::string& path : written_) {
    dos::File file;
    const int rc = file.Open(path, dos::Access::kRead);
    // One gone already was taken by someone else (a mailer that sent it): nothing to keep.
    if (rc == dos::kFileNotFound) continue;
    dos::ThrowIfError(rc, "open", path);
    dos::ThrowIfError(file.Commit(), "commit", path);
    folders.insert(FolderOf(path));
  }
  for (const std::string& folder : folders) {
    dos::ThrowIfError(dos::CommitDir(folder), "commit", folder);
  }
  written_.clear();
  writtenSet_.clear();
}

void DurableBatch::FinishDeleting() {
  BackgroundDeletion::Result result = deleter_.Wait();
  for (const std::string& path : result.deleted) {
    // Erasing by iterator removes one copy; erasing by key would drop every equal one.
    deletionKeys_.erase(deletionKeys_.find(fido::UpperText(path)));
    deletedFolders_.insert(FolderOf(path));
  }
  if (result.code == dos::kOk) return;
  // Back before those queued since, in their order, for the next flush.
  deletions_.insert(deletions_.begin(), result.remaining.begin(), result.remaining.end());
  dos::ThrowIfError(result.code, result.failedOperation, result.failedPath);
}

}  // namespace pelk
