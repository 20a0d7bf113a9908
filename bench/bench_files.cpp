/*
 * Gives benchmarks a per-process scratch folder, a file of pseudo-random bytes and a sequential
 * read, both working in blocks of `fido::kFileBlockSize`. Failures throw, except in the
 * destructor, which passes over failed deletes and prints a line if the folder stays.
 */
#include "bench/bench_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "fidoutil/aligned_buffer.h"

namespace bench {

ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  if (base.back() != '/') base += '/';
  // The process id keeps concurrent runs apart, but two objects alive at once in one process get
  // the same path.
  path_ = base + "pelk_bench_" + std::to_string(getpid()) + "/";
  dos::ThrowIfError(dos::MakeDir(path_.substr(0, path_.size() - 1)));
}

ScratchDir::~ScratchDir() {
  std::vector<dos::FindEntry> entries;
  if (dos::FindFiles(path_ + "*.*", 0, entries).Ok()) {
    for (const dos::FindEntry& entry : entries) (void)dos::Delete(path_ + entry.name);
  }
  if (!dos::RemoveDir(path_.substr(0, path_.size() - 1)).Ok()) {
    std::fprintf(stderr, "benchmark: could not remove %s\n", path_.c_str());
  }
}

void WriteScratchFile(const std::string& path, size_t size) {
  fido::AlignedBuffer buffer(fido::kFileBlockSize);
  // Seeded with the size, so a given size yields the same bytes in every run.
  std::mt19937_64 random(size);
  dos::File file;
  dos::ThrowIfError(file.Create(path));
  for (size_t done = 0; done < size;) {
    // Fills whole 8-byte words, so the buffer size must be a multiple of 8; only the write below
    // is cut to what remains.
    for (size_t i = 0; i < buffer.Size(); i += 8) {
      uint64_t v = random();
      for (int b = 0; b < 8; ++b) buffer.Data()[i + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    size_t n = std::min(buffer.Size(), size - done);
    dos::ThrowIfError(file.Write(buffer.Data(), n));
    done += n;
  }
  dos::ThrowIfError(file.Close());
}

size_t ReadWholeFile(const std::string& path) {
  fido::AlignedBuffer buffer(fido::kFileBlockSize);
  dos::File file;
  dos::ThrowIfError(file.Open(path, dos::Access::kRead));
  size_t total = 0;
  while (true) {
    size_t got = 0;
    dos::ThrowIfError(file.Read(buffer.Data(), buffer.Size(), got));
    if (got == 0) return total;
    total += got;
  }
}

}  // namespace bench
