/*
 * Gives RunProgram bodies that return or throw, and compares the exit code and the exact text on
 * standard error.
 */
#include "dos/main_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "dos/errors.h"

namespace dos {
namespace {

int RunCaptured(int (*body)(int, char**), std::string& stderrText) {
  char name[] = "pelk";
  char* argv[] = {name, nullptr};
  // Capture surrounds just the one call, so the text belongs to this body alone.
  testing::internal::CaptureStderr();
  int code = RunProgram("pelk", body, 1, argv);
  stderrText = testing::internal::GetCapturedStderr();
  return code;
}

TEST(RunProgram, TurnsEscapingErrorsIntoOneLineAndTheCode) {
  struct Case {
    const char* name;
    int (*body)(int, char**);
    int code;
    const char* line;
  } cases[] = {
      {"normal end", [](int argc, char**) { return argc + 41; }, 42, ""},
      {"IoError",
       [](int, char**) -> int { throw IoError(kFileNotFound, "open", "/srv/bbs/PELK.CFG"); }, 2,
       "pelk: open /srv/bbs/PELK.CFG: error 2 (file not found)\n"},
      {"out of memory", [](int, char**) -> int { throw std::bad_alloc(); }, 8,
       "pelk: out of memory\n"},
      {"other exception", [](int, char**) -> int { throw std::runtime_error("bad state"); }, 1,
       "pelk: bad state\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    // The normal case returns argc + 41, which is 42 only if argc arrives as 1 and the result
    // comes back unchanged.
    EXPECT_EQ(RunCaptured(c.body, text), c.code);
    EXPECT_EQ(text, c.line);
  }
}

}  // namespace
}  // namespace dos
