/*
 * Runs queued tasks on the pool's threads and on the thread that calls Wait, all of them through
 * RunFront. The queue, the counters and the kept failure are shared under mutex_, while changed_
 * signals both new work and ended tasks. Wait drains the queue, sleeps until running_ is 0 and
 * then rethrows the kept failure.
 */
#include "pelk/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>

namespace pelk {

namespace {

constexpr unsigned kMaxThreads = 3;  // with the run's own, four outputs at once

unsigned CoresOfThisProcess() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<unsigned>(CPU_COUNT(&cores));
}

}  // namespace

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

unsigned WorkerPool::ThreadsForThisRun() {
  if (std::getenv("DOS_FAULT") != nullptr) return 0;
  if (const char* asked = std::getenv("PELK_THREADS"); asked != nullptr && *asked != '\0') {
    const unsigned long threads = std::strtoul(asked, nullptr, 10);
    // The caller counts as one thread: "4" gives 3, and "100" is cut to 64.
    return threads <= 1 ? 0 : static_cast<unsigned>(std::min<unsigned long>(threads - 1, 64));
  }
  return std::min(CoresOfThisProcess() - 1, kMaxThreads);
}

void WorkerPool::Run(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({queued_++, std::move(task)});
  }
  if (!threads_.empty()) changed_.notify_one();
}

void WorkerPool::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!queue_.empty()) RunFront(lock);
  // An empty queue is not enough: a pool thread may still be inside a task whose failure is not
  // yet recorded.
  changed_.wait(lock, [this] { return running_ == 0; });
  queued_ = 0;
  if (std::exception_ptr failure = std::exchange(failure_, nullptr)) {
    std::rethrow_exception(failure);
  }
}

void WorkerPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    RunFront(lock);
  }
}

void WorkerPool::RunFront(std::unique_lock<std::mutex>& lock) {
  Queued queued = std::move(queue_.front());
  queue_.pop_front();
  ++running_;
  lock.unlock();
  std::exception_ptr failure;
  try {
    queued.task();
  } catch (...) {
    failure = std::current_exception();
  }
  queued.task = nullptr;  // what the task holds goes before Wait hears that it ended
  lock.lock();
  --running_;
  if (failure) {
    // If tasks 1 and 4 both fail, 1 is kept even when it ends later.
    if (!failure_ || queued.number < failedNumber_) {
      failure_ = failure;
      failedNumber_ = queued.number;
    }
    queue_.clear();
  }
  // Pool threads and Wait sleep on the same condition, so waking just one could miss Wait.
  changed_.notify_all();
}

}  // namespace pelk
