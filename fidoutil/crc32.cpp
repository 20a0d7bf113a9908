/*
 * Computes the running CRC-32 from lookup tables and chooses the method for each block.
 * Crc32Update handles single bytes, UpdateSliced takes eight at a time, and Crc32UpdateBlock hands
 * long blocks to the widest folding the processor supports. All of them take and return the same
 * uninverted running value, so their calls can be chained freely.
 */
#include "fidoutil/crc32.h"

#include <array>

#include "fidoutil/crc32_kernels.h"

namespace fido {
namespace crc32_kernels {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// kSlices[0] is the standard table; kSlices[k][b] is the running value of byte b followed by k
// zero bytes, which lets eight bytes be looked up independently.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeSlices() {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t c = b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][b] = c;
  }
  for (size_t k = 1; k < 8; ++k) {
    // Feeds one more zero byte to the previous table's entry, using the single-byte step from
    // table 0.
    for (uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
  return t;
}

constexpr auto kSlices = MakeSlices();

uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Below this the folding set-up costs more than it saves.
constexpr size_t kFoldingThreshold = 256;

}  // namespace

uint32_t UpdateSliced(uint32_t crc, const uint8_t* data, size_t size) {
  for (; size >= 8; data += 8, size -= 8) {
    // The running value affects only the first four bytes. The first byte has seven more after it
    // in the step, hence table 7; the eighth has none, hence table 0.
    uint32_t lo = LoadLe32(data) ^ crc;
    uint32_t hi = LoadLe32(data + 4);
    crc = kSlices[7][lo & 0xFF] ^ kSlices[6][lo >> 8 & 0xFF] ^ kSlices[5][lo >> 16 & 0xFF] ^
          kSlices[4][lo >> 24] ^ kSlices[3][hi & 0xFF] ^ kSlices[2][hi >> 8 & 0xFF] ^
          kSlices[1][hi >> 16 & 0xFF] ^ kSlices[0][hi >> 24];
  }
  // At most seven bytes remain here.
  for (; size > 0; ++data, --size) crc = (crc >> 8) ^ kSlices[0][(crc ^ *data) & 0xFF];
  return crc;
}

}  // namespace crc32_kernels

uint32_t Crc32Update(uint8_t byte, uint32_t crc) {
  return (crc >> 8) ^ crc32_kernels::kSlices[0][(crc ^ byte) & 0xFF];
}

uint32_t Crc32UpdateBlock(uint32_t crc, const void* data, size_t size) {
  using Kernel = uint32_t (*)(uint32_t, const uint8_t*, size_t);
  // Chosen once, on the first call. The wide test comes first because a processor that passes it
  // also passes HasFolding.
  static const Kernel folded = crc32_kernels::HasWideFolding() ? crc32_kernels::UpdateFoldedWide
                               : crc32_kernels::HasFolding()   ? crc32_kernels::UpdateFolded
                                                               : crc32_kernels::UpdateSliced;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size >= crc32_kernels::kFoldingThreshold) return folded(crc, bytes, size);
  return crc32_kernels::UpdateSliced(crc, bytes, size);
}

}  // namespace fido
