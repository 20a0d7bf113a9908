// Durability in batches: the files written for a group of tickets are flushed to disk together,
// and only then are the received files and tickets they replace deleted. A crash at any point
// leaves each received file in the inbound or its copy on disk.
#pragma once

#include <deque>
#include <mutex>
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

  // Between groups of tickets: waits for the flush the last checkpoint started, then makes every
  // written file, the folders holding them and the folders of the deletions done since durable on
  // a thread of its own while the next tickets are processed. Once they are, the waiting files are
  // deleted on a thread of their own in turn: a deletion can take long (a disk mounted with
  // `discard` frees the blocks before unlink returns), and it holds up no flush. Throws
  // dos::IoError (a failed flush, or a failed deletion heard of by then); the files not yet deleted
  // then stay where they are and wait for the next flush.
  void Checkpoint();
  // At the end: the same, then waits for every deletion and makes them durable too.
  void Flush();

 private:
  // Adds the written files and the folders of what was written and deleted to the batch, for
  // its next flush.
  void NoteWritten();
  // On the flush thread: flushes the group taken, then hands its deletions to the deletion
  // thread; throws what failed.
  void FlushGroup();
  // On the deletion thread: deletes what was flushed, in order; throws what failed.
  void DeleteFlushed();
  // Waits for every flush and deletion started, settles them and throws the first failure.
  void FinishAll();
  // Takes what the deletion thread has deleted; with `putBack`, once both threads are idle, also
  // puts what is left back before the deletions queued since, in their order.
  void Settle(bool putBack);

  dos::CommitBatch commits_;
  std::vector<std::string> written_;
  std::unordered_set<std::string> writtenSet_;
  std::deque<std::string> deletions_;
  std::unordered_multiset<std::string> deletionKeys_;  // upper-cased; waiting and being deleted
  std::set<std::string> committedFolders_;  // of the files added to the batch by their writers
  std::set<std::string> deletedFolders_;    // their removals still to be committed

  // The group being flushed: the run's thread touches it only while the flush thread is idle.
  dos::CommitGroup flushing_;
  std::deque<std::string> toDeleteAfterFlush_;
  // Shared by the threads, under handOff_.
  std::mutex handOff_;
  std::deque<std::string> flushed_;  // durable, to delete in this order
  std::vector<std::string> deleted_;  // gone (or gone already), not yet settled

  BackgroundWork deleteWork_;
  BackgroundWork flushWork_;  // last: its thread, which hands work to deleteWork_, ends first
};

}  // namespace pelk
