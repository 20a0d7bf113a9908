#include "msgbase/jam/jam_text_spool.h"

#include <algorithm>

#include "dos/fsops.h"
#include "msgbase/jam/jam_format.h"

namespace msgbase::jam {

// A spill file that cannot be dropped here is a stray temporary file, no loss: nobody is told.
TextSpool::~TextSpool() { static_cast<void>(DropSpill()); }

void TextSpool::Start(const std::string& spillDirectory) {
  static_cast<void>(DropSpill());
  directory_ = spillDirectory;
  buffer_.clear();
  buffer_.reserve(kTextBufferSize);
  spilled_ = 0;
  error_ = dos::Status();
}

void TextSpool::Append(char c) {
  if (buffer_.size() >= kTextBufferSize) Spill();
  buffer_ += c;
}

void TextSpool::Spill() {
  if (error_.Ok() && !spill_.IsOpen()) {
    error_ =
        dos::StatusOf(spill_.CreateUnique(directory_, spillPath_), "create a file in", directory_);
  }
  if (error_.Ok()) {
    error_ = dos::StatusOf(spill_.Write(buffer_.data(), buffer_.size()), "write", spillPath_);
  }
  // After a failure the characters are dropped; Error() makes WriteMessage refuse the message.
  spilled_ += static_cast<int64_t>(buffer_.size());
  buffer_.clear();
}

dos::Status TextSpool::CopyTo(dos::File& out) {
  if (!error_.Ok()) return error_;
  if (spill_.IsOpen()) {
    if (int rc = spill_.Seek(0)) return dos::Status(rc, "seek", spillPath_);
    std::string block(kTextWindowSize, '\0');
    for (int64_t left = spilled_; left > 0;) {
      size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
      if (int rc = spill_.ReadExact(block.data(), n)) return dos::Status(rc, "read", spillPath_);
      if (int rc = out.Write(block.data(), n)) return dos::Status(rc, "write", out.PathText());
      left -= static_cast<int64_t>(n);
    }
  }
  return dos::StatusOf(out.Write(buffer_.data(), buffer_.size()), "write", out.PathText());
}

dos::Status TextSpool::DropSpill() {
  if (!spill_.IsOpen()) return dos::Status();
  dos::Status status = dos::StatusOf(spill_.Close(), "close", spillPath_);
  const dos::Status deleted = dos::StatusOf(dos::Delete(spillPath_), "delete", spillPath_);
  if (status.Ok()) status = deleted;
  spillPath_.clear();
  return status;
}

}  // namespace msgbase::jam
