// The outputs of one ticket written at once: each goes to a folder of its own (the area, each
// link's outbound), so on more than one core their opens, writes and closes overlap.
//
//   WorkerPool pool(WorkerPool::ThreadsForThisRun());
//   for (each output) pool.Run([&] { ... });  // throws dos::IoError to fail
//   pool.Wait();  // the caller helps; every task ended, or the first failure thrown
//
// A task's failure is its exception. Tasks not yet started when one fails are dropped, and Wait
// throws the failure of the task queued first among those that failed, so what stops the run is
// the same whichever thread was quicker. Without threads the tasks run on the caller, in order,
// as Wait is called: the order of the single-threaded program.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace pelk {

class WorkerPool {
 public:
  // `threads` besides the caller's; 0 for none.
  explicit WorkerPool(unsigned threads);
  // Waits for the running tasks (the queued ones are dropped), then ends the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The threads a run uses: PELK_THREADS when set (0 or 1 for none but the run's own, which
  // tests use to force the single-threaded order), otherwise one fewer than the cores this
  // process may run on, at most 3. None when DOS_FAULT is set: fault injection counts the calls
  // of the run's thread alone, and every output's calls must be counted, in the same order in
  // every run, for its Nth call to name the same operation.
  static unsigned ThreadsForThisRun();

  void Run(std::function<void()> task);
  // Runs queued tasks on the caller too until every task has ended; throws as said above.
  void Wait();

 private:
  struct Queued {
    size_t number;  // in the order queued since the last Wait
    std::function<void()> task;
  };
  void Work();
  // Runs the front task; called with the lock held, which it releases while the task runs.
  void RunFront(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Queued> queue_;
  size_t queued_ = 0;   // since the last Wait
  size_t running_ = 0;  // tasks taken from the queue and not yet ended
  bool stopping_ = false;
  std::exception_ptr failure_;  // of the earliest task that failed since the last Wait
  size_t failedNumber_ = 0;
  std::vector<std::thread> threads_;  // last: started when everything they use exists
};

}  // namespace pelk
