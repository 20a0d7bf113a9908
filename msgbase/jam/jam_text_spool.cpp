/*
 * Collects text one character at a time and moves it in blocks to a spill file, created at the
 * first overflow. The whole text is the spill file followed by buffer_, and CopyTo writes it in
 * that order. Start must come before a new text, as it clears both parts and the kept error.
 */
#include "msgbase/jam/jam_text_spool.h"

#include <algorithm>

#include "dos/fsops.h"
#include "msgbase/jam/jam_format.h"

namespace msgbase::jam {

TextSpool::~TextSpool() { DropSpill(); }

void TextSpool::Start(const std::string& spillDirectory) {
  DropSpill();
  directory_ = spillDirectory;
  buffer_.clear();
  buffer_.reserve(kTextBufferSize);
  spilled_ = 0;
  error_ = 0;
}

void TextSpool::Append(char c) {
  // A text of exactly kTextBufferSize characters stays in memory; the next one causes the spill.
  if (buffer_.size() >= kTextBufferSize) Spill();
  buffer_ += c;
}

void TextSpool::Spill() {
  if (error_ == 0 && !spill_.IsOpen()) error_ = static_cast<uint16_t>(spill_.CreateUnique(directory_, spillPath_));
  if (error_ == 0) error_ = static_cast<uint16_t>(spill_.Write(buffer_.data(), buffer_.size()));
  // After a failure the characters are dropped; Error() makes WriteMessage refuse the message.
  spilled_ += static_cast<int64_t>(buffer_.size());
  buffer_.clear();
}

uint16_t TextSpool::CopyTo(dos::File& out) {
  // Nothing reaches `out` from an incomplete text. Neither part is emptied here, so a failed copy
  // can be tried again.
  if (error_ != 0) return error_;
  if (spill_.IsOpen()) {
    if (int rc = spill_.Seek(0)) return static_cast<uint16_t>(rc);
    std::string block(kTextWindowSize, '\0');
    for (int64_t left = spilled_; left > 0;) {
      // The last block may be shorter, since ReadExact is asked only for what is left.
      size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
      if (int rc = spill_.ReadExact(block.data(), n)) return static_cast<uint16_t>(rc);
      if (int rc = out.Write(block.data(), n)) return static_cast<uint16_t>(rc);
      left -= static_cast<int64_t>(n);
    }
  }
  return static_cast<uint16_t>(out.Write(buffer_.data(), buffer_.size()));
}

uint16_t TextSpool::DropSpill() {
  if (!spill_.IsOpen()) return 0;
  int rc = spill_.Close();
  // The delete is tried even after a failed close, whose code then takes precedence.
  int deleted = dos::Delete(spillPath_);
  spillPath_.clear();
  return static_cast<uint16_t>(rc != 0 ? rc : deleted);
}

}  // namespace msgbase::jam
