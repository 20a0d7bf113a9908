// The one value a failure is carried in, from the platform layer up: the DOS error number, the
// operation that failed and the DOS path it failed on, both filled in by the call that failed, so
// callers pass it on as it is. Every fallible call of the layer answers one (the files, the name
// operations, path resolution, searches, child programs, the text files). A default Status is
// success and costs no allocation, so fallible calls (File::Read and Write in the copy loops
// among them) return it on their fast path.
#pragma once

#include <string>
#include <utility>

namespace dos {

class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;
  // A failure when code is not 0; a code of 0 is success whatever the texts say.
  Status(int code, std::string operation, std::string path)
      : code_(code), operation_(std::move(operation)), path_(std::move(path)) {}

  bool Ok() const { return code_ == 0; }
  // The DOS error number, 0 for success.
  int Code() const { return code_; }
  // "open", "rename", "commit", ...; empty for success.
  const std::string& Operation() const { return operation_; }
  const std::string& Path() const { return path_; }

  // "OPERATION PATH: error N (TEXT)", for example "open /srv/bbs/PELK.CFG: error 2 (file not
  // found)"; an unmapped drive also names the variable to set. "no error" for success.
  std::string Message() const;

 private:
  int code_ = 0;
  std::string operation_;
  std::string path_;
};

// A failure of `operation` on `path` when code is not 0, else success: for the layer's own steps
// that answer a bare DOS code, and for callers above that wrap a code of their own (the message
// bases' record helpers, pelk's archive reader) or keep a wording of their own.
inline Status StatusOf(int code, const char* operation, const std::string& path) {
  return code == 0 ? Status() : Status(code, operation, path);
}

}  // namespace dos
