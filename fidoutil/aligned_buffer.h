// A page-aligned byte buffer for reading and writing files in large blocks: the kernel copies
// into an unaligned buffer several times slower.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace fido {

inline constexpr size_t kPageSize = 4096;
// The block size of file copies and CRC reads: large enough that system calls cost nothing.
inline constexpr size_t kFileBlockSize = 1 << 20;

class AlignedBuffer {
 public:
  // `size` is rounded up to whole pages.
  explicit AlignedBuffer(size_t size)
      : size_((size + kPageSize - 1) / kPageSize * kPageSize),
        data_(static_cast<uint8_t*>(std::aligned_alloc(kPageSize, size_ ? size_ : kPageSize))) {
    if (data_ == nullptr) throw std::bad_alloc();
  }
  ~AlignedBuffer() { std::free(data_); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  size_t size_;
  uint8_t* data_;
};

}  // namespace fido
