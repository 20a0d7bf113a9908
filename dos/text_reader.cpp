/*
 * Splits bytes into lines, from a file one block at a time or from memory. Both sources present
 * their bytes as a window of data_, size_ and pos_, so ReadLine treats them alike; only a file can
 * refill it. Once the end or an error is reached, reading stays there until the next open.
 */
#include <cstdlib>

#include "dos/errors.h"
#include "dos/textfile.h"

namespace dos {

namespace {

// Reads go into a page-aligned block: the kernel copies into misaligned buffers several times
// slower.
constexpr size_t kPageSize = 4096;
constexpr size_t kBlockSize = 64 * 1024;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';

}  // namespace

void TextReader::Reset() {
  data_ = nullptr;
  size_ = 0;
  pos_ = 0;
  eof_ = false;
  error_ = Status();
}

// The block outlives Close, so a reused reader allocates it once. A failed open is also kept in
// error_, and fromFile_ stays false so that ReadLine finds nothing.
Status TextReader::Open(const std::string& path) {
  (void)Close();
  if (!block_) {
    block_.reset(static_cast<unsigned char*>(std::aligned_alloc(kPageSize, kBlockSize)));
    if (!block_) return error_ = Status(kOutOfMemory, "open", path);
  }
  if (Status opened = file_.Open(path, Access::kRead); !opened.Ok()) return error_ = opened;
  fromFile_ = true;
  return Status();
}

void TextReader::OpenBytes(std::string bytes) {
  (void)Close();
  buffer_ = std::move(bytes);
  // Points into buffer_, which must stay unchanged until Close.
  data_ = reinterpret_cast<const unsigned char*>(buffer_.data());
  size_ = buffer_.size();
}

Status TextReader::Close() {
  Status closed = fromFile_ ? file_.Close() : Status();
  fromFile_ = false;
  buffer_.clear();
  Reset();
  return closed;
}

bool TextReader::Refill() {
  if (!fromFile_ || eof_) return false;
  size_t got = 0;
  if (Status read = file_.Read(block_.get(), kBlockSize, got); !read.Ok()) error_ = read;
  data_ = block_.get();
  // A failed read counts as the end, and bytes it may have delivered are dropped.
  size_ = error_.Ok() ? got : 0;
  pos_ = 0;
  if (size_ == 0) eof_ = true;
  return size_ > 0;
}

bool TextReader::PeekByte(unsigned char& c) {
  if (pos_ >= size_ && !Refill()) return false;
  c = data_[pos_];
  return true;
}

bool TextReader::NextByte(unsigned char& c) {
  if (!PeekByte(c)) return false;
  ++pos_;
  return true;
}

bool TextReader::ReadLine(std::string& line, size_t maxLength) {
  line.clear();
  if (eof_ && pos_ >= size_) return false;
  bool any = false;
  unsigned char c;
  while (NextByte(c)) {
    if (c == kCtrlZ) {
      eof_ = true;
      size_ = pos_;  // nothing after it counts
      return any && error_.Ok();
    }
    any = true;
    if (c == kLf) return true;
    if (c == kCr) {
      unsigned char next;
      // Peeking may load the next block, so a CR LF split across two blocks is still one line end.
      if (PeekByte(next) && next == kLf) ++pos_;
      return error_.Ok();
    }
    // Excess characters are consumed but not stored.
    if (line.size() < maxLength) line += static_cast<char>(c);
  }
  eof_ = true;
  return any && error_.Ok();
}

}  // namespace dos
