/*
 * Carries out one batch of deletions at a time on a worker thread, which first runs the caller's
 * durability check. Start hands the batch over in result_, and Wait joins the worker before
 * touching that result, so no lock is needed.
 */
#include "pelk/background_deletion.h"

#include <utility>

#include "dos/errors.h"
#include "dos/fsops.h"

namespace pelk {

BackgroundDeletion::~BackgroundDeletion() {
  if (worker_.joinable()) worker_.join();
}

void BackgroundDeletion::Start(std::deque<std::string> paths, Durability copiesDurable) {
  // Assigning to a std::thread that is still joinable would end the program.
  Wait();
  result_ = Result{};
  result_.remaining = std::move(paths);
  // The worker alone touches result_ until Wait joins it.
  worker_ = std::thread([this, copiesDurable = std::move(copiesDurable)] {
    const dos::CommitBatch::Result durable = copiesDurable();
    if (durable.code != dos::kOk) {
      result_.code = durable.code;
      result_.failedOperation = "commit";
      result_.failedPath = durable.failedPath;
      return;
    }
    while (!result_.remaining.empty()) {
      const int rc = dos::Delete(result_.remaining.front());
      // One already gone was taken by someone else: nothing to keep.
      if (rc != dos::kOk && rc != dos::kFileNotFound) {
        result_.code = rc;
        result_.failedOperation = "delete";
        result_.failedPath = result_.remaining.front();
        return;
      }
      // Moved only after success, so a failing path stays at the front of remaining.
      result_.deleted.push_back(std::move(result_.remaining.front()));
      result_.remaining.pop_front();
    }
  });
}

BackgroundDeletion::Result BackgroundDeletion::Wait() {
  if (worker_.joinable()) worker_.join();
  return std::exchange(result_, Result{});
}

}  // namespace pelk
