// Fault injection: a replacement of the OS call table (os_calls.h) that counts the calls of one
// thread and fails or crashes the Nth.
//
// DOS_FAULT asks a process for a fault, items separated by commas:
//   fail=N:ERRNO   the Nth counted call fails with that errno (ENOSPC, EIO, ... or a number)
//   crash=N        the process ends with _exit(99) right before the Nth counted call
//   crash=N:lose   as crash=N, and first every file written since its last commit (an fsync of
//                  it, or a syncfs) is put back to what it held then, and every file created and
//                  never committed is removed (a commit of its folder keeps its name, empty)
//   ops=KINDS      what is counted, kinds joined by "+": change (the default: creating opens,
//                  writes, truncations, copies, times, syncs, renames, links, deletes, folders,
//                  attributes), read, lock (locks and unlocks), close, look (every other call:
//                  opening existing files, stat, seek, directory reads), or all
//   count          prints "dos: N counted operations" to standard error at exit
// The value is read at the first call through the table; one that cannot be read stops the
// program with exit code 2. Only the main thread's calls are counted, so N names the same call
// in every run while background threads work; their calls pass uncounted. Unset, no entry of
// the table is replaced.
#pragma once

#include <string>

#include "dos/os_calls.h"

namespace dos {

enum OperationKind : unsigned {
  kChangeOps = 1,
  kReadOps = 2,
  kLockOps = 4,
  kCloseOps = 8,
  kLookOps = 16,
  kAllOps = 31,
};

struct FaultPlan {
  long failAt = 0;  // the counted call that fails, 0 for none
  int failErrno = 0;
  long crashAt = 0;  // the counted call the process ends before, 0 for none
  bool loseUnsynced = false;
  unsigned counted = kChangeOps;
};

// Reads a DOS_FAULT value into `plan`; false when it cannot be read.
bool ParseFaultPlan(const std::string& text, FaultPlan& plan, bool& printCount);

// The fault for one scope of a test, counting the calls of the thread that makes it. One at a
// time; a plan with neither failure nor crash only counts.
class FaultInjection {
 public:
  explicit FaultInjection(const FaultPlan& plan);
  ~FaultInjection();
  FaultInjection(const FaultInjection&) = delete;
  FaultInjection& operator=(const FaultInjection&) = delete;

  // The calls counted so far.
  long Counted() const;
};

// Reads DOS_FAULT and, when it asks for a fault, replaces the table's entries for the process.
// Called once, by the first use of Os().
void InjectFaultsFromEnvironment();

}  // namespace dos
