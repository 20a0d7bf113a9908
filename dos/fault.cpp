/*
 * Numbers the operations that change files and, as DOS_FAULT asks, makes one of them fail or ends
 * the process before it. A static object parses the variable into the shared plan during static
 * initialisation; from then on BeforeChange consults the plan and, when it is active, Inject takes
 * the next number and compares it with the plan. CheckChange gives the same answer as a DOS error
 * number.
 */
#include "dos/fault.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/errors.h"

namespace dos {

namespace {

struct FaultPlan {
  bool active = false;  // any of the below asked for
  long failAt = 0;      // the changing operation that fails, 0 for none
  int failErrno = 0;
  long crashAt = 0;  // the changing operation the process ends before, 0 for none
  bool count = false;
  std::atomic<long> seen{0};  // threads of one test may change files at once
};

// Filled in by the reader below; after that only the atomic counter changes, so threads can read
// the other fields without a lock.
FaultPlan plan;

// Accepts a listed name or a decimal number from 1 to 4095, and returns 0 for anything else, which
// ReadItem refuses.
int ErrnoByName(const std::string& name) {
  static const struct {
    const char* name;
    int value;
  } kNames[] = {
      {"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EACCES", EACCES},
      {"EROFS", EROFS},   {"ENOENT", ENOENT}, {"EPERM", EPERM},
      {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},   {"EEXIST", EEXIST},
      {"EBUSY", EBUSY},   {"EMFILE", EMFILE}, {"ENOMEM", ENOMEM},
      {"EAGAIN", EAGAIN}, {"EXDEV", EXDEV},   {"ENOTDIR", ENOTDIR},
      {"EISDIR", EISDIR}, {"EINVAL", EINVAL}, {"ENOTEMPTY", ENOTEMPTY},
  };
  for (const auto& entry : kNames) {
    if (name == entry.name) return entry.value;
  }
  char* end = nullptr;
  long number = std::strtol(name.c_str(), &end, 10);
  // The end check demands that the whole text was a number: "28" passes, "28x" does not.
  return !name.empty() && *end == '\0' && number > 0 && number < 4096 ? static_cast<int>(number)
                                                                      : 0;
}

long PositiveNumber(const std::string& text) {
  char* end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && number > 0 ? number : 0;
}

// One item of DOS_FAULT; false when it cannot be read.
bool ReadItem(const std::string& item) {
  if (item == "count") {
    plan.count = true;
  } else if (item.rfind("crash=", 0) == 0) {
    plan.crashAt = PositiveNumber(item.substr(6));
    return plan.crashAt != 0;
  } else if (item.rfind("fail=", 0) == 0) {
    size_t colon = item.find(':');
    if (colon == std::string::npos) return false;
    // In "fail=2:EIO" the colon is at 6, so one character from 5 gives "2" and the rest from 7
    // gives "EIO". A second fail item would overwrite the first.
    plan.failAt = PositiveNumber(item.substr(5, colon - 5));
    plan.failErrno = ErrnoByName(item.substr(colon + 1));
    return plan.failAt != 0 && plan.failErrno != 0;
  } else {
    return false;
  }
  return true;
}

void PrintCount() { std::fprintf(stderr, "dos: %ld changing operations\n", plan.seen.load()); }

// Read once, before main: a test that misspells its fault must not pass without one.
struct FaultPlanReader {
  FaultPlanReader() {
    const char* value = std::getenv("DOS_FAULT");
    if (value == nullptr || *value == '\0') return;
    std::string text = value;
    size_t start = 0;
    // With <= a trailing comma still yields a last, empty item, so "count," is refused. After the
    // final item start is size + 1 and the loop ends.
    while (start <= text.size()) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      if (!ReadItem(text.substr(start, comma - start))) {
        std::fprintf(stderr,
                     "dos: DOS_FAULT \"%s\" is not fail=N:ERRNO, crash=N or count (items "
                     "separated by commas)\n",
                     value);
        _exit(2);
      }
      start = comma + 1;
    }
    plan.active = true;
    // A crash fault leaves through _exit, which skips atexit handlers, so no count is printed
    // then.
    if (plan.count) std::atexit(PrintCount);
  }
};

// Must stay below plan: objects of one source file are initialised in order of definition, and
// this constructor writes into plan.
FaultPlanReader reader;

// The atomic increment gives each operation its own number, starting at 1, which is why 0 can mean
// none in the plan. An operation made to fail is counted too. When crash and fail name the same
// number, the crash wins.
int Inject() {
  long number = plan.seen.fetch_add(1) + 1;
  if (number == plan.crashAt) _exit(99);
  return number == plan.failAt ? plan.failErrno : 0;
}

}  // namespace

int BeforeChange() { return __builtin_expect(plan.active, 0) ? Inject() : 0; }

int CheckChange() {
  int err = BeforeChange();
  return err == 0 ? kOk : ErrnoToDos(err);
}

}  // namespace dos
