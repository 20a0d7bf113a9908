// Durability in batches: the files written for a group of tickets are flushed to disk together,
// and only then are the received files and tickets they replace deleted. A crash at any point
// leaves each received file in the inbound or its copy on disk.
#pragma once

#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "dos/commit_batch.h"

namespace pelk {

class DurableBatch {
 public:
  // A file created or changed since the last flush.
  void Written(const std::string& path);
  // A file to delete once everything written is on disk; files are deleted in this order.
  void DeleteAfterFlush(const std::string& path);

  // Whether the path (case ignored) waits for deletion.
  bool WillDelete(const std::string& path) const;

  size_t WrittenCount() const { return written_.size(); }
  size_t PendingDeletions() const { return deletions_.size(); }

  // Commits every written file and the folders holding them, then deletes the waiting files (one
  // already gone is no error) and commits their folders. Throws dos::IoError; the files not yet
  // deleted then stay where they are.
  void Flush();

 private:
  // Every commit made while the batch exists, the message bases' too, waits for the next flush
  // and is made durable with the rest at once.
  dos::CommitBatch commits_;
  std::vector<std::string> written_;
  std::unordered_set<std::string> writtenSet_;
  std::deque<std::string> deletions_;
  std::unordered_set<std::string> deletionKeys_;  // upper-cased
};

}  // namespace pelk
