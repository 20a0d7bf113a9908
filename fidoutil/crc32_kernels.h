// The two ways the CRC-32 of a block is computed. Crc32UpdateBlock chooses one at run time; they
// are visible here so that tests and benchmarks can hold them against each other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fido::crc32_kernels {

// Table lookups, eight bytes per step (slicing-by-8). Any processor.
uint32_t UpdateSliced(uint32_t crc, const uint8_t* data, size_t size);

// Folding with carry-less multiplication (PCLMULQDQ); only when HasFolding() is true.
uint32_t UpdateFolded(uint32_t crc, const uint8_t* data, size_t size);
bool HasFolding();

// The same folding two lanes at a time in 256-bit registers (VPCLMULQDQ with AVX2); only when
// HasWideFolding() is true.
uint32_t UpdateFoldedWide(uint32_t crc, const uint8_t* data, size_t size);
bool HasWideFolding();

}  // namespace fido::crc32_kernels
