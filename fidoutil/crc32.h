// CRC-32 of ISO-HDLC and IEEE 802.3 (the one of ZIP and FidoNet tickets): reflected polynomial
// EDB88320, initial value FFFFFFFF, result inverted. "abc" gives 352441C2.
//
// The running value is kept uninverted, as Crc32Update defines it: start with kCrc32Init, feed
// bytes or blocks, and invert at the end (or call Crc32 for a whole buffer at once).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fido {

inline constexpr uint32_t kCrc32Init = 0xFFFFFFFFu;

// The running value after one more byte: (crc >> 8) ^ table[(crc ^ byte) & FF].
uint32_t Crc32Update(uint8_t byte, uint32_t crc);

// The running value after a block; the same as Crc32Update on every byte in order, only faster
// (carry-less multiplication where the processor has it).
uint32_t Crc32UpdateBlock(uint32_t crc, const void* data, size_t size);

// The running value over A followed by B, from `first`, the running value over A (from any start),
// and `second`, the running value over B started from 0 instead of kCrc32Init. Lets pieces of
// one file be computed apart.
uint32_t Crc32Combine(uint32_t first, uint32_t second, uint64_t secondLength);

// The finished CRC-32 of a buffer.
inline uint32_t Crc32(const void* data, size_t size) {
  return ~Crc32UpdateBlock(kCrc32Init, data, size);
}

}  // namespace fido
