// The CRC-32 of a 256 MiB buffer: this system's against zlib's on the same data in the same run.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <random>

#include "bench/timing.h"
#include "fidoutil/aligned_buffer.h"
#include "fidoutil/crc32.h"
#include "fidoutil/crc32_kernels.h"

int main() {
  constexpr size_t kSize = size_t{256} << 20;
  fido::AlignedBuffer buffer(kSize);
  std::mt19937_64 random(1);
  // Steps of 8 fit exactly, as 256 MiB is a multiple of 8, so i + b never passes the end of the
  // buffer.
  for (size_t i = 0; i < kSize; i += 8) {
    uint64_t v = random();
    for (int b = 0; b < 8; ++b) buffer.Data()[i + b] = static_cast<uint8_t>(v >> (8 * b));
  }

  uint32_t ours = 0, theirs = 0, sliced = 0;
  double oursSeconds = bench::BestSeconds(5, [&] { ours = fido::Crc32(buffer.Data(), kSize); });
  double zlibSeconds = bench::BestSeconds(5, [&] {
    // The inner call with a null buffer returns zlib's starting value. The cast is needed because
    // zlib returns an unsigned long, which can be wider than 32 bits.
    theirs = static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), buffer.Data(), kSize));
  });
  double slicedSeconds = bench::BestSeconds(3, [&] {
    // The kernel is called directly with the starting register and hands back the register before
    // the final inversion, which ~ applies here.
    sliced = ~fido::crc32_kernels::UpdateSliced(fido::kCrc32Init, buffer.Data(), kSize);
  });
  // Starts as the table result, so that without folding support the comparison below still holds;
  // narrowSeconds then stays 0 and its line is not printed.
  uint32_t narrow = sliced;
  double narrowSeconds = 0;
  if (fido::crc32_kernels::HasFolding()) {
    narrowSeconds = bench::BestSeconds(3, [&] {
      narrow = ~fido::crc32_kernels::UpdateFolded(fido::kCrc32Init, buffer.Data(), kSize);
    });
  }
  // All results must agree before a speed is printed.
  if (ours != theirs || sliced != theirs || narrow != theirs) {
    std::printf("crc32_bench: results differ: %08x, zlib %08x, table %08x, 128-bit %08x\n", ours,
                theirs, sliced, narrow);
    return 1;
  }

  const char* path = fido::crc32_kernels::HasWideFolding() ? "256-bit carry-less folding"
                     : fido::crc32_kernels::HasFolding()
                         ? "128-bit carry-less folding"
                         : "no carry-less multiplication: table path";
  std::printf("CRC-32 of a 256 MiB buffer (%s)\n", path);
  bench::PrintSpeed("Crc32", kSize, oursSeconds);
  bench::PrintSpeed("zlib crc32", kSize, zlibSeconds);
  if (narrowSeconds > 0) bench::PrintSpeed("128-bit folding path", kSize, narrowSeconds);
  bench::PrintSpeed("table path (slicing-by-8)", kSize, slicedSeconds);
  // Speed is the inverse of time, so zlib's seconds go on top: 0.06 s against 0.02 s gives 3.0.
  bench::PrintRatio("Crc32 speed / zlib speed", zlibSeconds / oursSeconds, 2.0, true);
  return 0;
}
