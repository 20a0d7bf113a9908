// Several processes storing into one base at once, for the backends' locking tests: each writer is
// a child process with its own base object, and all of them start together.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace msgbase::backend_test {

// The sender name of a writer's i-th message; WriterOf reads the writer (0 to 9) back from it.
inline std::string Sender(int writer, int i) {
  return "Writer " + std::to_string(writer) + " " + std::to_string(i);
}
inline int WriterOf(const std::string& sender) { return sender.size() > 7 ? sender[7] - '0' : -1; }

// Texts of varying length, so that a text written at a stale offset or into a frame too short
// for it would show.
inline std::string TextOf(const std::string& sender, int i) {
  return "text of " + sender + std::string(static_cast<size_t>(i % 7) * 10, '.') + "\r";
}

// Forks `writers` processes that start together. Each opens its own Backend on the area text and
// calls store(base, writer, i) for i from 0 to messagesEach - 1, stopping at the first that
// returns non-zero; after each store it pauses as a tosser does between two messages, so the
// others get their turns. Succeeds when every writer opened the base and stored all its messages.
template <class Backend, class StoreOne>
::testing::AssertionResult StoreConcurrently(const std::string& areaText, int writers,
                                             int messagesEach, std::chrono::microseconds pause,
                                             StoreOne store) {
  int start[2];
  if (pipe(start) != 0) return ::testing::AssertionFailure() << "no pipe to start the writers";
  std::vector<pid_t> children;
  bool forked = true;
  for (int writer = 0; writer < writers && forked; ++writer) {
    pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      char ignored;
      // The read ends when the parent closes its end of the pipe, after the last fork.
      if (read(start[0], &ignored, 1) != 0) _exit(2);
      Backend base;
      base.SetAreaPath(areaText);
      int failures = base.OpenBase() != 0 ? 1 : 0;
      for (int i = 0; i < messagesEach && failures == 0; ++i) {
        failures += store(base, writer, i) != 0 ? 1 : 0;
        std::this_thread::sleep_for(pause);
      }
      base.CloseBase();
      _exit(failures);
    }
    forked = pid > 0;
    if (forked) children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);
  ::testing::AssertionResult result = forked ? ::testing::AssertionSuccess()
                                             : ::testing::AssertionFailure() << "fork failed; ";
  for (pid_t pid : children) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
      result = ::testing::AssertionFailure() << result.message() << "lost writer " << pid << "; ";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      result = ::testing::AssertionFailure()
               << result.message() << "a writer failed (status " << status << "); ";
    }
  }
  return result;
}

}  // namespace msgbase::backend_test
