/*
 * Gathers text in pending_ and passes it to the file in large writes. The first failed write or
 * commit stays in error_ and blocks later writes until Close, Create or Append clears it.
 */
#include "dos/errors.h"
#include "dos/textfile.h"

namespace dos {

namespace {

// Lines gather in memory and go to the file in blocks of about this size.
constexpr size_t kFlushSize = 64 * 1024;

}  // namespace

Status TextWriter::Create(const std::string& path) {
  (void)Close();
  return file_.Create(path);
}

Status TextWriter::Append(const std::string& path) {
  (void)Close();
  return file_.OpenAppend(path);
}

Status TextWriter::WriteLine(const std::string& text) {
  if (Status written = Write(text); !written.Ok()) return written;
  return Write("\r\n");
}

Status TextWriter::Write(const std::string& text) {
  if (!file_.IsOpen()) return Status(kFileNotOpen, "write", file_.PathText());
  if (!error_.Ok()) return error_;
  pending_ += text;
  return pending_.size() >= kFlushSize ? Flush() : Status();
}

Status TextWriter::Flush() {
  if (error_.Ok() && !pending_.empty()) {
    if (!file_.IsOpen()) return Status(kFileNotOpen, "write", file_.PathText());
    error_ = file_.Write(pending_.data(), pending_.size());
    // Cleared even when the write failed, so the block is never written a second time.
    pending_.clear();
  }
  return error_;
}

Status TextWriter::Commit() {
  if (Status flushed = Flush(); !flushed.Ok()) return flushed;
  return error_ = file_.Commit();
}

Status TextWriter::Close() {
  // Flushing comes first because it needs the open file; its failure takes precedence over one
  // from closing.
  Status flushed = Flush();
  Status closed = file_.Close();
  pending_.clear();
  error_ = Status();
  return flushed.Ok() ? closed : flushed;
}

}  // namespace dos
