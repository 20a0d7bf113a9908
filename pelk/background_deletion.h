// Deleting files on a thread of their own. Removing a file costs far more here than writing a
// small one (the file system may wait for the disk to discard the freed blocks), so the received
// files whose copies are durable go while the next tickets are processed.
//
//   BackgroundDeletion deletion;
//   deletion.Start(paths, waitForCopies);  // in this order, once the copies are durable
//   ... other work ...
//   const BackgroundDeletion::Result r = deletion.Wait();
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <thread>

#include "dos/commit_batch.h"

namespace pelk {

class BackgroundDeletion {
 public:
  struct Result {
    std::deque<std::string> deleted;    // gone, or gone already
    std::deque<std::string> remaining;  // the first failed one and those after it, in order
    int code = 0;                       // the DOS error of what failed
    std::string failedOperation;        // "delete", or "commit": the copies are not durable
    std::string failedPath;
  };
  // Makes the copies of the files to delete durable, or says why not.
  using Durability = std::function<dos::CommitBatch::Result()>;

  BackgroundDeletion() = default;
  // Waits for a deletion still running; its failure is not reported, so call Wait first.
  ~BackgroundDeletion();
  BackgroundDeletion(const BackgroundDeletion&) = delete;
  BackgroundDeletion& operator=(const BackgroundDeletion&) = delete;

  // Starts deleting `paths` in order once `copiesDurable` has answered 0 (a failure there keeps
  // every one of them), stopping at the first failure. Waits for a deletion still running first;
  // its result is then lost, so Wait for it before.
  void Start(std::deque<std::string> paths, Durability copiesDurable);
  // The result of the deletion started last (an empty one when none was started).
  Result Wait();

 private:
  std::thread worker_;
  Result result_;
};

}  // namespace pelk
