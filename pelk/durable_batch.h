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
#include "pelk/background_work.h"

namespace pelk {

class DurableBatch {
 public:
  // The batch that writers add what they write to (a copy, a link ticket, a file attach) in
  // place of committing it: made durable by the next flush. Any thread may add to it.
  dos::CommitBatch& Commits() { return commits_; }
  // A file created or changed since the last flush.
  void Written(const std::string& path);
  // A file its writer added to Commits() since the last flush: only its folder is left to add.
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
  // A checkpoint's flush and the deletions behind it. The background thread works on it; the
  // run's thread touches it only while that thread has nothing queued.
  struct InFlight {
    dos::CommitGroup commits;
    std::deque<std::string> deleted;    // gone, or gone already
    std::deque<std::string> remaining;  // all of them until the flush ended well; then the
                                        // first that failed and those after it
  };

  // Adds the written files and the folders of what was written and deleted to the batch, for
  // its next flush.
  void NoteWritten();
  // On the background thread: flushes the group, then deletes in order; throws what failed.
  void FlushAndDelete();
  // Waits for the checkpoint's work and takes what it deleted; throws its failure.
  void FinishDeleting();
  void SettleDeletions();

  dos::CommitBatch commits_;
  std::vector<std::string> written_;
  std::unordered_set<std::string> writtenSet_;
  std::deque<std::string> deletions_;
  std::unordered_multiset<std::string> deletionKeys_;  // upper-cased; waiting and being deleted
  std::set<std::string> committedFolders_;  // of the files added to the batch by their writers
  std::set<std::string> deletedFolders_;    // their removals still to be committed
  InFlight inFlight_;
  BackgroundWork work_;  // last: its thread ends before what it works on goes
};

}  // namespace pelk
