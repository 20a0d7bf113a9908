#include "pelk/attach_queue.h"

#include <utility>

namespace pelk {

AttachQueue::AttachQueue(FileAttachWriter& writer)
    : writer_(writer), worker_([this] { StoreQueued(); }) {}

AttachQueue::~AttachQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void AttachQueue::Send(const std::string& toName, const std::string& subject,
                       const fido::FidoAddress& origin, const fido::FidoAddress& destination) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // After a failure nothing more is sent: the run stops as soon as it hears of it.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    queue_.push_back({toName, subject, origin, destination});
  }
  changed_.notify_all();
}

void AttachQueue::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !storing_; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void AttachQueue::StoreQueued() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing left to store
    const Attach attach = std::move(queue_.front());
    queue_.pop_front();
    storing_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      writer_.Send(attach.toName, attach.subject, attach.origin, attach.destination);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    storing_ = false;
    if (failure) {
      // The ticket's run stops at Wait; what was queued behind the failure is not stored.
      if (!failure_) failure_ = failure;
      queue_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace pelk
