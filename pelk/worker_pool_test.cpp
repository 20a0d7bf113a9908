#include "pelk/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dos/errors.h"
#include "dos/scoped_env.h"

namespace pelk {
namespace {

[[noreturn]] void Fail(int number) {
  throw dos::IoError(dos::kDiskWriteError, "write", "F" + std::to_string(number));
}

// Every task ended by the time Wait returns, on the pool's threads and the caller's at once; the
// pool takes the next batch of tasks after that.
TEST(WorkerPoolTest, RunsTasksAtOnceAndWaitsForAll) {
  WorkerPool pool(3);
  for (int round = 0; round < 2; ++round) {
    std::atomic<int> done{0};
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    for (int i = 0; i < 8; ++i) {
      pool.Run([&] {
        const int now = ++inside;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --inside;
        ++done;
      });
    }
    pool.Wait();
    EXPECT_EQ(done.load(), 8);
    EXPECT_GT(most.load(), 1);
  }
}

// The failure thrown is that of the task queued first among those that failed, whatever the
// threads' timing; tasks not started by then are dropped, and the next Wait starts clean. With
// no threads the tasks run in order on the caller and stop at the first failure.
TEST(WorkerPoolTest, ThrowsTheEarliestQueuedFailureAndDropsWhatHadNotStarted) {
  for (const unsigned threads : {0u, 3u}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    std::vector<int> ran;
    std::mutex mutex;
    const auto task = [&](int number, bool fails, int delayMs) {
      return [&, number, fails, delayMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        {
          std::lock_guard<std::mutex> lock(mutex);
          ran.push_back(number);
        }
        if (fails) Fail(number);
      };
    };
    pool.Run(task(1, true, 40));  // fails last in time, first in order
    pool.Run(task(2, true, 0));
    for (int i = 3; i <= 40; ++i) pool.Run(task(i, false, 5));
    try {
      pool.Wait();
      FAIL() << "no failure";
    } catch (const dos::IoError& e) {
      EXPECT_EQ(e.Path(), "F1");
    }
    EXPECT_LT(ran.size(), 40u);
    if (threads == 0) {
      EXPECT_EQ(ran, std::vector<int>{1});
    }
    ran.clear();
    pool.Run(task(41, false, 0));
    pool.Wait();
    EXPECT_EQ(ran, std::vector<int>{41});
  }
}

TEST(WorkerPoolTest, ThreadsForThisRun) {
  {
    dos::ScopedEnv threads("PELK_THREADS", "1");
    EXPECT_EQ(WorkerPool::ThreadsForThisRun(), 0u);
  }
  {
    dos::ScopedEnv threads("PELK_THREADS", "4");
    EXPECT_EQ(WorkerPool::ThreadsForThisRun(), 3u);
    dos::ScopedEnv fault("DOS_FAULT", "count");  // every call on the counted thread
    EXPECT_EQ(WorkerPool::ThreadsForThisRun(), 0u);
  }
}

}  // namespace
}  // namespace pelk
