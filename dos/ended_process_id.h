// For tests: the id of a process that has ended, as a stopped run's is, for names that carry it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace dos {

// Starts a child that ends at once and reaps it. Its id stays unused until the kernel's ids wrap.
inline long EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<long>(child);
}

}  // namespace dos
