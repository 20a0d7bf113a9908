// Little-endian field-by-field encoding of binary records.
//
// Every binary record of every format is read and written through these two classes, one field
// at a time, so no code depends on struct layout or host byte order. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fido {

// Reads fields from a byte buffer. Reading past the end yields zeros and sets Overrun(), so a
// decoder of a short or damaged record never reads outside its buffer.
class ByteReader {
 public:
  ByteReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteReader(std::string_view bytes) : ByteReader(bytes.data(), bytes.size()) {}

  uint8_t U8() {
    uint8_t v = 0;
    Take(&v, 1);
    return v;
  }
  uint16_t U16() {
    uint8_t b[2] = {0, 0};
    Take(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t U32() {
    uint8_t b[4] = {0, 0, 0, 0};
    Take(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // n raw bytes.
  std::string Bytes(size_t n) {
    std::string s(n, '\0');
    Take(s.data(), n);
    return s;
  }
  // A length-prefixed text field of `capacity` characters (1 + capacity bytes); the length byte
  // is clamped to the capacity.
  std::string ShortText(size_t capacity) {
    size_t len = U8();
    std::string s = Bytes(capacity);
    if (len > capacity) len = capacity;
    s.resize(len);
    return s;
  }
  // A NUL-terminated text field of `width` bytes: the bytes before the first NUL.
  std::string ZText(size_t width) {
    std::string s = Bytes(width);
    size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  }
  void Skip(size_t n) {
    if (n > size_ - pos_) {
      overrun_ = true;
      pos_ = size_;
    } else {
      pos_ += n;
    }
  }
  void SeekTo(size_t pos) {
    if (pos > size_) {
      overrun_ = true;
      pos_ = size_;
    } else {
      pos_ = pos;
    }
  }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  bool Overrun() const { return overrun_; }

 private:
  void Take(void* out, size_t n) {
    if (n > size_ - pos_) {
      size_t have = size_ - pos_;
      std::memcpy(out, data_ + pos_, have);
      std::memset(static_cast<uint8_t*>(out) + have, 0, n - have);
      pos_ = size_;
      overrun_ = true;
      return;
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool overrun_ = false;
};

// Appends fields to a byte buffer.
class ByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bytes(std::string_view b) { bytes_.append(b.data(), b.size()); }
  void Zeros(size_t n) { bytes_.append(n, '\0'); }
  // A length-prefixed text field of `capacity` characters; longer texts are cut to it.
  void ShortText(std::string_view s, size_t capacity) {
    if (s.size() > capacity) s = s.substr(0, capacity);
    U8(static_cast<uint8_t>(s.size()));
    Bytes(s);
    Zeros(capacity - s.size());
  }
  // A NUL-terminated text field of `width` bytes: at most width-1 characters, zero-filled.
  void ZText(std::string_view s, size_t width) {
    if (width == 0) return;
    if (s.size() > width - 1) s = s.substr(0, width - 1);
    Bytes(s);
    Zeros(width - s.size());
  }
  // Overwrites bytes already written (for lengths known only at the end).
  void PatchU16(size_t at, uint16_t v) {
    bytes_[at] = static_cast<char>(v);
    bytes_[at + 1] = static_cast<char>(v >> 8);
  }
  void PatchU32(size_t at, uint32_t v) {
    PatchU16(at, static_cast<uint16_t>(v));
    PatchU16(at + 2, static_cast<uint16_t>(v >> 16));
  }
  size_t Size() const { return bytes_.size(); }
  const std::string& Data() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace fido
