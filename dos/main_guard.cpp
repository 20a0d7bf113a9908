/*
 * Turns an exception that escapes a program's body into one line on standard error and an exit
 * code.
 */
#include "dos/main_guard.h"

#include <cstdio>
#include <new>

#include "dos/errors.h"

namespace dos {

// Rethrows the stored exception to sort it by type. Handlers are tried in order, so std::exception
// has to come last.
StopReason DescribeStop(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const IoError& ioError) {
    return {ioError.what(), ioError.Code()};
  } catch (const std::bad_alloc&) {
    return {"out of memory", kOutOfMemory};
  } catch (const std::exception& other) {
    return {other.what(), 1};
  }
}

int RunProgram(const char* programName, int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const std::exception&) {
    const StopReason reason = DescribeStop(std::current_exception());
    // Puts output already printed ahead of the error line when both streams share a destination.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", programName, reason.message.c_str());
    return reason.code;
  }
}

}  // namespace dos
