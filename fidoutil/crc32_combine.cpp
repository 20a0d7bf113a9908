// Joining the CRCs of two pieces. The running value is linear in the data: running a value r over
// n more bytes gives r·x^(8n) mod P XOR the running value of those bytes started from 0. So the
// CRC of A followed by B needs only x^(8·|B|) mod P, found by repeated squaring.
#include <cstdint>

#include "fidoutil/crc32.h"

namespace fido {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;  // reflected: bit 31 is x^0, bit 0 is x^31
constexpr uint32_t kOne = 0x80000000u;         // x^0

// a·b mod P.
uint32_t MultiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (int power = 0; power < 32; ++power) {  // b holds b·x^power
    if (a & (kOne >> power)) product ^= b;
    b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

// x^(8·bytes) mod P.
uint32_t ShiftByBytes(uint64_t bytes) {
  uint32_t result = kOne;
  uint32_t square = MultiplyModP(kOne >> 8, kOne);  // x^8
  for (; bytes != 0; bytes >>= 1) {
    if (bytes & 1) result = MultiplyModP(result, square);
    square = MultiplyModP(square, square);
  }
  return result;
}

}  // namespace

uint32_t Crc32Combine(uint32_t first, uint32_t second, uint64_t secondLength) {
  return MultiplyModP(first, ShiftByBytes(secondLength)) ^ second;
}

}  // namespace fido
