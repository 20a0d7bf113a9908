#include "pelk/durable_batch.h"

#include <utility>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/text.h"

namespace pelk {

namespace {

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
  deletionKeys_.insert(fido::UpperText(path));
}

bool DurableBatch::WillDelete(const std::string& path) const {
  return deletionKeys_.count(fido::UpperText(path)) != 0;
}

void DurableBatch::Checkpoint() {
  FinishDeleting();
  NoteWritten();
  inFlight_.commits = commits_.Take();
  inFlight_.remaining = std::exchange(deletions_, {});
  work_.Run([this] { FlushAndDelete(); });
}

void DurableBatch::Flush() {
  Checkpoint();
  FinishDeleting();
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

void DurableBatch::FlushAndDelete() {
  // Nothing goes before its copies are on disk.
  dos::ThrowIfError(inFlight_.commits.Flush());
  std::deque<std::string>& remaining = inFlight_.remaining;
  while (!remaining.empty()) {
    const dos::Status deleted = dos::Delete(remaining.front());
    // One already gone was taken by someone else: nothing to keep.
    if (deleted.Code() != dos::kFileNotFound) dos::ThrowIfError(deleted);
    inFlight_.deleted.push_back(std::move(remaining.front()));
    remaining.pop_front();
  }
}

void DurableBatch::FinishDeleting() {
  try {
    work_.Wait();
  } catch (...) {
    SettleDeletions();
    throw;
  }
  SettleDeletions();
}

void DurableBatch::SettleDeletions() {
  for (const std::string& path : inFlight_.deleted) {
    deletionKeys_.erase(deletionKeys_.find(fido::UpperText(path)));
    deletedFolders_.insert(FolderOf(path));
  }
  inFlight_.deleted.clear();
  // What is left goes back before those queued since, in their order, for the next flush.
  deletions_.insert(deletions_.begin(), inFlight_.remaining.begin(), inFlight_.remaining.end());
  inFlight_.remaining.clear();
}

}  // namespace pelk
