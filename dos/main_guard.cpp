/*
 * Runs a program's body inside one set of handlers that turn an escaping standard exception into
 * an error line and an exit code.
 */
#include "dos/main_guard.h"

#include <cstdio>
#include <exception>
#include <new>

#include "dos/errors.h"

namespace dos {

namespace {

int Report(const char* programName, const char* message, int code) {
  // Flushed first so that earlier buffered output comes before the error line.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", programName, message);
  return code;
}

}  // namespace

int RunProgram(const char* programName, int (*body)(int, char**), int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const IoError& error) {
    return Report(programName, error.what(), error.Code());
  } catch (const std::bad_alloc&) {
    return Report(programName, "out of memory", kOutOfMemory);
  } catch (const std::exception& error) {
    return Report(programName, error.what(), 1);
  }
}

}  // namespace dos
