// FileCrc32 over a file in the page cache against reading the same file alone.
#include <cstdio>

#include "bench/bench_files.h"
#include "bench/timing.h"
#include "dos/errors.h"
#include "fidoutil/file_helpers.h"

int main() {
  constexpr size_t kSize = size_t{512} << 20;
  try {
    bench::ScratchDir scratch;
    const std::string path = scratch / "crc.bin";
    bench::WriteScratchFile(path, kSize);
    bench::ReadWholeFile(path);  // into the page cache

    // Both results are kept outside the lambdas, so they can be checked or printed after the
    // timing.
    size_t got = 0;
    uint32_t crc = 0;
    // The baseline: the same file from the same cache, with no checksum work.
    double readSeconds = bench::BestSeconds(5, [&] { got = bench::ReadWholeFile(path); });
    double crcSeconds = bench::BestSeconds(5, [&] { crc = fido::FileCrc32(path); });
    // A short read would make the baseline too fast and the ratio meaningless, so no figures are
    // printed.
    if (got != kSize) {
      std::printf("file_crc32_bench: read %zu bytes of %zu\n", got, kSize);
      return 1;
    }
    std::printf("FileCrc32 of a 512 MiB file in the page cache (crc %08x)\n", crc);
    bench::PrintSpeed("reading alone", kSize, readSeconds);
    bench::PrintSpeed("FileCrc32", kSize, crcSeconds);
    // For example, 0.06 s against 0.05 s gives 1.2, within the limit of 1.5.
    bench::PrintRatio("FileCrc32 time / read time", crcSeconds / readSeconds, 1.5, false);
  } catch (const dos::IoError& e) {
    std::printf("file_crc32_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
