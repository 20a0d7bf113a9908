#include "pelk/durable_batch.h"

#include <set>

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

void CommitFolders(const std::set<std::string>& folders) {
  for (const std::string& folder : folders) {
    dos::ThrowIfError(dos::CommitDir(folder), "commit", folder);
  }
}

}  // namespace

void DurableBatch::Written(const std::string& path) {
  if (writtenSet_.insert(path).second) written_.push_back(path);
}

void DurableBatch::DeleteAfterFlush(const std::string& path) {
  deletions_.push_back(path);
  deletionKeys_.insert(fido::UpperText(path));
}

bool DurableBatch::WillDelete(const std::string& path) const {
  return deletionKeys_.count(fido::UpperText(path)) != 0;
}

void DurableBatch::Flush() {
  std::set<std::string> folders;
  for (const std::string& path : written_) {
    dos::File file;
    const int rc = file.Open(path, dos::Access::kRead);
    // One gone already was taken by someone else (a mailer that sent it): nothing to keep.
    if (rc == dos::kFileNotFound) continue;
    dos::ThrowIfError(rc, "open", path);
    dos::ThrowIfError(file.Commit(), "commit", path);
    folders.insert(FolderOf(path));
  }
  CommitFolders(folders);
  dos::ThrowIfError(commits_.Flush(), "commit", commits_.FailedPath());
  written_.clear();
  writtenSet_.clear();

  folders.clear();
  // Each file leaves the list as it goes, so a failure keeps the rest for a later flush.
  while (!deletions_.empty()) {
    const std::string path = deletions_.front();
    const int rc = dos::Delete(path);
    if (rc != dos::kFileNotFound) dos::ThrowIfError(rc, "delete", path);
    deletions_.pop_front();
    deletionKeys_.erase(fido::UpperText(path));
    folders.insert(FolderOf(path));
  }
  CommitFolders(folders);
  dos::ThrowIfError(commits_.Flush(), "commit", commits_.FailedPath());
}

}  // namespace pelk
