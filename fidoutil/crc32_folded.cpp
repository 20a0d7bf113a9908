// CRC-32 by folding with carry-less multiplication.
//
// Read the data as one polynomial over GF(2), first byte's lowest bit as the highest power. The
// running CRC of the data is data(x)·x^32 mod P, so any shorter polynomial congruent to the data
// modulo P gives the same CRC. Folding keeps such a stand-in of 128 bits per lane: a lane X = H·x^64 + L
// moved d bits further is H·x^(64+d) + L·x^d, and two carry-less products by the constants
// x^(64+d) and x^d mod P give a 96-bit value congruent to it, which the next 16 data bytes are
// XORed onto. At the end the lanes are folded into one, and the table finishes the CRC of its 16
// bytes and of the tail that did not fill a block.
//
// In the bit-reflected registers a product comes out multiplied by one extra x, so every constant
// is taken one power lower.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "fidoutil/crc32_kernels.h"

namespace fido::crc32_kernels {
namespace {

// x^n mod P as a 64-bit reflected register: the 32-bit residue in the upper half, x^0 at bit 63.
constexpr uint64_t XPowerModP(int n) {
  uint32_t r = 0x80000000u;  // x^0
  for (int i = 0; i < n; ++i) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
  return uint64_t{r} << 32;
}

constexpr size_t kLanes = 8;
constexpr size_t kLaneBytes = 16;
constexpr size_t kStride = kLanes * kLaneBytes;

// The pair that moves a lane d bits on: the low half multiplies H, the high half multiplies L.
struct FoldConstants {
  uint64_t high;  // for H: x^(64+d-1)
  uint64_t low;   // for L: x^(d-1)
};

constexpr FoldConstants ConstantsFor(int d) { return {XPowerModP(64 + d - 1), XPowerModP(d - 1)}; }

// kMerge[i]: the distance from lane i to the last lane, (kLanes-1-i) blocks of 128 bits.
constexpr std::array<FoldConstants, kLanes> MakeMergeConstants() {
  std::array<FoldConstants, kLanes> c{};
  for (size_t i = 0; i + 1 < kLanes; ++i) c[i] = ConstantsFor(static_cast<int>(128 * (kLanes - 1 - i)));
  return c;
}

constexpr FoldConstants kStrideConstants = ConstantsFor(8 * kStride);
constexpr FoldConstants kBlockConstants = ConstantsFor(128);
constexpr auto kMerge = MakeMergeConstants();

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const FoldConstants& c) {
  return _mm_set_epi64x(static_cast<long long>(c.low), static_cast<long long>(c.high));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i LoadData(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

bool HasFolding() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"); }

__attribute__((target("pclmul,sse4.1"))) uint32_t UpdateFolded(uint32_t crc, const uint8_t* data,
                                                                size_t size) {
  if (size < kStride) return UpdateSliced(crc, data, size);

  // The running value enters as a change of the first four data bytes.
  __m128i lanes[kLanes];
  for (size_t i = 0; i < kLanes; ++i) lanes[i] = LoadData(data + i * kLaneBytes);
  lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(static_cast<int>(crc)));
  data += kStride;
  size -= kStride;

  const __m128i stride = Load(kStrideConstants);
  for (; size >= kStride; data += kStride, size -= kStride) {
    for (size_t i = 0; i < kLanes; ++i) {
      lanes[i] = _mm_xor_si128(Fold(lanes[i], stride), LoadData(data + i * kLaneBytes));
    }
  }

  __m128i x = lanes[kLanes - 1];
  for (size_t i = 0; i + 1 < kLanes; ++i) x = _mm_xor_si128(x, Fold(lanes[i], Load(kMerge[i])));

  const __m128i block = Load(kBlockConstants);
  for (; size >= kLaneBytes; data += kLaneBytes, size -= kLaneBytes) {
    x = _mm_xor_si128(Fold(x, block), LoadData(data));
  }

  alignas(16) uint8_t rest[kLaneBytes];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  return UpdateSliced(UpdateSliced(0, rest, kLaneBytes), data, size);
}

}  // namespace fido::crc32_kernels
