// Work done on a thread of its own while the run goes on: tasks run one after another in the
// order queued, and the first failure stops them and waits for its owner.
//
//   BackgroundWork work;
//   work.Run([&] { ... });  // throws dos::IoError to fail
//   ... other work ...
//   work.Wait();            // every task done, or the first failure thrown
//
// A task's failure is its exception; the tasks queued behind a failed one are dropped, and Run
// and Wait throw the failure, once. Any thread may queue. pelk keeps three: one for a group's
// flush, one for the deletions behind the flushes (which queues them), and one for a ticket's
// file attaches, which the next ticket waits for and which must not wait for a flush.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace pelk {

class BackgroundWork {
 public:
  BackgroundWork();
  // Waits for what is queued, then ends the thread. A failure that no Run or Wait has thrown is
  // written to standard error: it cannot be thrown from here, and main reports only the failure
  // that ended the run (the one this destructor is unwinding for, or none when Wait was missed).
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Queues the task behind those queued before it; throws a failure of theirs instead.
  void Run(std::function<void()> task);
  // Waits until every queued task has run; throws the first failure among them.
  void Wait();

 private:
  void RunQueued();
  // Called with the lock held: takes the failure, for a caller to throw.
  std::exception_ptr TakeFailure();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;  // the worker runs a task taken from the queue
  bool stopping_ = false;
  std::exception_ptr failure_;  // the one failure, until thrown
  std::thread worker_;          // last: started when everything it uses exists
};

}  // namespace pelk
