#include "pelk/background_work.h"

#include <iostream>
#include <string>
#include <utility>

namespace pelk {

namespace {

// What a failure that nobody took says.
std::string Describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown failure";
  }
}

}  // namespace

BackgroundWork::BackgroundWork() : worker_([this] { RunQueued(); }) {}

BackgroundWork::~BackgroundWork() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();  // the worker runs what is queued first
  if (failure_) std::cerr << "pelk: background work failed: " << Describe(failure_) << "\n";
}

void BackgroundWork::Run(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // After a failure nothing more runs: the run stops as soon as it hears of it.
    if (std::exception_ptr failure = TakeFailure()) std::rethrow_exception(failure);
    queue_.push_back(std::move(task));
  }
  changed_.notify_all();
}

void BackgroundWork::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !running_; });
  if (std::exception_ptr failure = TakeFailure()) std::rethrow_exception(failure);
}

std::exception_ptr BackgroundWork::TakeFailure() { return std::exchange(failure_, nullptr); }

void BackgroundWork::RunQueued() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing left to run
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      task();
    } catch (...) {
      failure = std::current_exception();
    }
    task = nullptr;  // what the task holds goes before its owner hears that it ended
    lock.lock();
    running_ = false;
    if (failure) {
      // Its owner hears of it at the next Run or Wait; what was queued behind it does not run.
      if (!failure_) failure_ = failure;
      queue_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace pelk
