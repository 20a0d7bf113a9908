// CRC-32 by folding with carry-less multiplication.
//
// Read the data as one polynomial over GF(2), first byte's lowest bit as the highest power. The
// running CRC of the data is data(x)·x^32 mod P, so any shorter polynomial congruent to the data
// modulo P gives the same CRC. Folding keeps such a stand-in of 128 bits per lane: a lane
// X = H·x^64 + L moved d bits further is H·x^(64+d) + L·x^d, and two carry-less products by the
// constants x^(64+d) and x^d mod P give a 96-bit value congruent to it, onto which the data bytes
// d bits further on are XORed. At the end the lanes are folded into one, and the table finishes
// the CRC of its 16 bytes and of the tail that did not fill a block.
//
// In the bit-reflected registers a product comes out multiplied by one extra x, so every constant
// is taken one power lower. Many independent lanes hide the multiplier's latency; the wide kernel
// runs two lanes per instruction in 256-bit registers.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "fidoutil/crc32_kernels.h"

#define FOLD_TARGET __attribute__((target("pclmul,sse4.1")))
#define WIDE_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))

namespace fido::crc32_kernels {
namespace {

// x^n mod P as a 64-bit reflected register: the 32-bit residue in the upper half, x^0 at bit 63.
constexpr uint64_t XPowerModP(int n) {
  uint32_t r = 0x80000000u;  // x^0
  for (int i = 0; i < n; ++i) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
  return uint64_t{r} << 32;
}

constexpr size_t kBlock = 16;  // bytes of one 128-bit lane
constexpr size_t kLanes = 8;   // 128-bit kernel
constexpr size_t kWideRegisters = 8;
constexpr size_t kWideLanes = 2 * kWideRegisters;  // 256-bit kernel
constexpr size_t kMaxLanes = kWideLanes;

// The pair that moves a lane d bits on: the low half multiplies H, the high half multiplies L.
struct FoldConstants {
  uint64_t forHigh;  // x^(64+d-1)
  uint64_t forLow;   // x^(d-1)
};

constexpr FoldConstants ConstantsFor(size_t bits) {
  return {XPowerModP(static_cast<int>(64 + bits - 1)), XPowerModP(static_cast<int>(bits - 1))};
}

// kMerge[n]: moves a lane n blocks on (n from 1).
constexpr std::array<FoldConstants, kMaxLanes> MakeMergeConstants() {
  std::array<FoldConstants, kMaxLanes> c{};
  for (size_t n = 1; n < kMaxLanes; ++n) c[n] = ConstantsFor(8 * kBlock * n);
  return c;
}

constexpr auto kMerge = MakeMergeConstants();
constexpr FoldConstants kNextBlock = ConstantsFor(8 * kBlock);
constexpr FoldConstants kNarrowStride = ConstantsFor(8 * kBlock * kLanes);
constexpr FoldConstants kWideStride = ConstantsFor(8 * kBlock * kWideLanes);

FOLD_TARGET inline __m128i Constants(const FoldConstants& c) {
  return _mm_set_epi64x(static_cast<long long>(c.forLow), static_cast<long long>(c.forHigh));
}

FOLD_TARGET inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

FOLD_TARGET inline __m128i LoadBlock(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Folds the lanes (lanes[0] first in the data) into one, then the remaining whole blocks into
// it, and lets the table finish.
FOLD_TARGET uint32_t Finish(const __m128i* lanes, size_t count, const uint8_t* data, size_t size) {
  __m128i x = lanes[count - 1];
  for (size_t i = 0; i + 1 < count; ++i)
    x = _mm_xor_si128(x, Fold(lanes[i], Constants(kMerge[count - 1 - i])));
  const __m128i next = Constants(kNextBlock);
  for (; size >= kBlock; data += kBlock, size -= kBlock)
    x = _mm_xor_si128(Fold(x, next), LoadBlock(data));
  alignas(16) uint8_t folded[kBlock];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), x);
  return UpdateSliced(UpdateSliced(0, folded, kBlock), data, size);
}

WIDE_TARGET inline __m256i FoldWide(__m256i x, __m256i k) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00),
                          _mm256_clmulepi64_epi128(x, k, 0x11));
}

WIDE_TARGET inline __m256i LoadWide(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

bool HasFolding() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"); }

bool HasWideFolding() {
  return HasFolding() && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2");
}

FOLD_TARGET uint32_t UpdateFolded(uint32_t crc, const uint8_t* data, size_t size) {
  constexpr size_t kStride = kLanes * kBlock;
  if (size < kStride) return UpdateSliced(crc, data, size);
  // The running value enters as a change of the first four data bytes.
  __m128i lanes[kLanes];
  for (size_t i = 0; i < kLanes; ++i) lanes[i] = LoadBlock(data + i * kBlock);
  lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(static_cast<int>(crc)));
  data += kStride;
  size -= kStride;
  const __m128i stride = Constants(kNarrowStride);
  for (; size >= kStride; data += kStride, size -= kStride) {
    for (size_t i = 0; i < kLanes; ++i)
      lanes[i] = _mm_xor_si128(Fold(lanes[i], stride), LoadBlock(data + i * kBlock));
  }
  return Finish(lanes, kLanes, data, size);
}

WIDE_TARGET uint32_t UpdateFoldedWide(uint32_t crc, const uint8_t* data, size_t size) {
  constexpr size_t kStride = kWideLanes * kBlock;
  if (size < kStride) return UpdateFolded(crc, data, size);
  // Register i holds lanes 2i (low half) and 2i+1 (high half), in data order.
  __m256i wide[kWideRegisters];
  for (size_t i = 0; i < kWideRegisters; ++i) wide[i] = LoadWide(data + 2 * i * kBlock);
  wide[0] = _mm256_xor_si256(wide[0], _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(crc)));
  data += kStride;
  size -= kStride;
  const __m256i stride = _mm256_broadcastsi128_si256(Constants(kWideStride));
  for (; size >= kStride; data += kStride, size -= kStride) {
    for (size_t i = 0; i < kWideRegisters; ++i) {
      wide[i] = _mm256_xor_si256(FoldWide(wide[i], stride), LoadWide(data + 2 * i * kBlock));
    }
  }
  __m128i lanes[kWideLanes];
  for (size_t i = 0; i < kWideRegisters; ++i) {
    lanes[2 * i] = _mm256_castsi256_si128(wide[i]);
    lanes[2 * i + 1] = _mm256_extracti128_si256(wide[i], 1);
  }
  return Finish(lanes, kWideLanes, data, size);
}

}  // namespace fido::crc32_kernels
