/*
 * Append collects characters in buffer_ and hands a full buffer to Spill, which creates the
 * temporary file at the first overflow and adds to it at later ones. CopyTo writes the spilled
 * part and then what is still in buffer_, which keeps the order of the text. Start must come
 * first, as it sets the directory for the file. The first failure stays in error_ until the next
 * Start.
 */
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
  // The test comes before the append, so a text of exactly kTextBufferSize characters stays in
  // memory and one more makes it spill.
  if (buffer_.size() >= kTextBufferSize) Spill();
  buffer_ += c;
}

void TextSpool::Spill() {
  if (error_.Ok() && !spill_.IsOpen()) {
    error_ = spill_.CreateUnique(directory_, spillPath_);
  }
  if (error_.Ok()) {
    error_ = spill_.Write(buffer_.data(), buffer_.size());
  }
  // After a failure the characters are dropped; Error() makes WriteMessage refuse the message.
  spilled_ += static_cast<int64_t>(buffer_.size());
  buffer_.clear();
}

dos::Status TextSpool::CopyTo(dos::File& out) {
  // An incomplete text is refused before anything reaches out.
  if (!error_.Ok()) return error_;
  if (spill_.IsOpen()) {
    if (dos::Status s = spill_.Seek(0); !s.Ok()) return s;
    std::string block(kTextWindowSize, '\0');
    for (int64_t left = spilled_; left > 0;) {
      size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
      if (dos::Status s = spill_.ReadExact(block.data(), n); !s.Ok()) return s;
      if (dos::Status s = out.Write(block.data(), n); !s.Ok()) return s;
      left -= static_cast<int64_t>(n);
    }
  }
  return out.Write(buffer_.data(), buffer_.size());
}

dos::Status TextSpool::DropSpill() {
  if (!spill_.IsOpen()) return dos::Status();
  dos::Status status = spill_.Close();
  const dos::Status deleted = dos::Delete(spillPath_);
  if (status.Ok()) status = deleted;
  spillPath_.clear();
  return status;
}

}  // namespace msgbase::jam
