// Durability in batches: the files written for a group of tickets are flushed to disk together,
// and only then are the received files and tickets they replace deleted. A crash at any point
// leaves each received file in the inbound or its copy on disk.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "dos/commit_batch.h"
#include "pelk/background_deletion.h"

namespace pelk {

class DurableBatch {
 public:
  // A file created or changed since the last flush.
  void Written(const std::string& path);
  // A file its writer committed since the last flush (inside this batch, so the commit waits for
  // the flush): only its folder is left to commit.
  void Committed(const std::string& path);
  // A file to delete once everything written is on disk; files are deleted in this order.
  void DeleteAfterFlush(const std::string& path);

  // Whether the path (case ignored) waits for deletion or is being deleted.
  bool WillDelete(const std::string& path) const;

  size_t WrittenCount() const { return written_.size(); }
  size_t PendingDeletions() const { return deletionKeys_.size(); }

  // Between groups of tickets: waits for what the last checkpoint started, then makes every
  // written file, the folders holding them and the folders of the last deletions durable on a
  // thread of its own, and once they are, deletes the waiting files there too, while the next
  // tickets are processed. Throws dos::IoError (a failed flush or deletion of the last checkpoint
  // among them); the files not yet deleted then stay where they are and wait for the next flush.
  void Checkpoint();
  // At the end: the same, then waits for the deletions and makes them durable too.
  void Flush();

 private:
  // Commits the written files and the folders of what was written and deleted: in the batch,
  // so they wait for its next flush.
  void NoteWritten();
  void FinishDeleting();

  // Every commit made while the batch exists, the message bases' too, waits for the next flush
  // and is made durable with the rest at once.
  dos::CommitBatch commits_;
  std::vector<std::string> written_;
  std::unordered_set<std::string> writtenSet_;
  std::deque<std::string> deletions_;
  std::unordered_multiset<std::string> deletionKeys_;  // upper-cased; waiting and being deleted
  std::set<std::string> committedFolders_;  // of the files committed by their writers
  std::set<std::string> deletedFolders_;    // their removals still to be committed
  BackgroundDeletion deleter_;
};

}  // namespace pelk
