#include "dos/errors.h"
#include "dos/textfile.h"

namespace dos {

namespace {

// Lines gather in memory and go to the file in blocks of about this size.
constexpr size_t kFlushSize = 64 * 1024;

}  // namespace

int TextWriter::Create(const std::string& path) {
  Close();
  return file_.Create(path).Code();
}

int TextWriter::Append(const std::string& path) {
  Close();
  return file_.OpenAppend(path).Code();
}

int TextWriter::WriteLine(const std::string& text) {
  if (int code = Write(text)) return code;
  return Write("\r\n");
}

int TextWriter::Write(const std::string& text) {
  if (!file_.IsOpen()) return kFileNotOpen;
  if (error_ != 0) return error_;
  pending_ += text;
  return pending_.size() >= kFlushSize ? Flush() : kOk;
}

int TextWriter::Flush() {
  if (error_ == 0 && !pending_.empty()) {
    if (!file_.IsOpen()) return kFileNotOpen;
    error_ = file_.Write(pending_.data(), pending_.size()).Code();
    pending_.clear();
  }
  return error_;
}

int TextWriter::Commit() {
  if (int code = Flush()) return code;
  return error_ = file_.Commit().Code();
}

int TextWriter::Close() {
  int code = Flush();
  int closeCode = file_.Close().Code();
  pending_.clear();
  error_ = 0;
  return code != 0 ? code : closeCode;
}

}  // namespace dos
