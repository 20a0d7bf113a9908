// A run stopped by a file error prints one line; where the sysop can put the cause right, the
// line says how.
#pragma once

#include <string>
#include <utility>

#include "dos/errors.h"

namespace pelk {

// The error's line, then "; " and the fix.
class IoErrorWithFix : public dos::IoError {
 public:
  IoErrorWithFix(const dos::IoError& error, const std::string& fix)
      : dos::IoError(error), text_(std::string(error.what()) + "; " + fix) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// Runs the step. A missing file or folder it stops at (errors 2 and 3) is rethrown with the fix;
// other errors go on as they are.
template <typename Step>
decltype(auto) WithFix(const std::string& fix, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const IoErrorWithFix&) {
    throw;
  } catch (const dos::IoError& error) {
    if (error.Code() != dos::kFileNotFound && error.Code() != dos::kPathNotFound) throw;
    throw IoErrorWithFix(error, fix);
  }
}

}  // namespace pelk
