// FileCrc32. Reading a file from the page cache is a copy about as costly as the CRC itself. A
// large file is therefore done in two halves on two threads, each reading its half into its own
// small buffer (which stays in that core's cache) and computing the CRC of it; the two CRCs are
// then joined. Nothing passes between the threads while they run.
#include <algorithm>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "dos/errors.h"
#include "dos/file.h"
#include "fidoutil/aligned_buffer.h"
#include "fidoutil/crc32.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/time_slice.h"

namespace fido {
namespace {

// Small enough to stay in a core's own cache between the read and the CRC.
constexpr size_t kCrcBlockSize = 256 * 1024;
// Below this a second thread costs more than it saves.
constexpr int64_t kSplitThreshold = 8 * 1024 * 1024;
constexpr int64_t kToTheEnd = std::numeric_limits<int64_t>::max();

struct Piece {
  uint32_t crc = 0;
  int64_t bytes = 0;
  dos::Status error;
};

// The running value from `crc` over up to `length` bytes from `offset`, stopping early when a
// read returns no bytes.
Piece CrcOfPiece(dos::File& file, int64_t offset, int64_t length, uint32_t crc,
                 AlignedBuffer& buffer) {
  Piece piece;
  piece.crc = crc;
  while (piece.bytes < length) {
    size_t want = static_cast<size_t>(std::min<int64_t>(buffer.Size(), length - piece.bytes));
    size_t got = 0;
    piece.error = file.ReadAt(offset + piece.bytes, buffer.Data(), want, got);
    if (!piece.error.Ok() || got == 0) break;
    piece.crc = Crc32UpdateBlock(piece.crc, buffer.Data(), got);
    piece.bytes += static_cast<int64_t>(got);
    ReleaseTimeSlice();
  }
  return piece;
}

// The whole file in two halves on two threads; nothing when no second thread can be had.
std::optional<Piece> CrcInTwoHalves(dos::File& file, int64_t size) {
  const int64_t half = size / 2 / kCrcBlockSize * kCrcBlockSize;
  AlignedBuffer firstBuffer(kCrcBlockSize);
  AlignedBuffer secondBuffer(kCrcBlockSize);
  Piece second;
  std::thread worker;
  try {
    worker = std::thread([&] { second = CrcOfPiece(file, half, size - half, 0, secondBuffer); });
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  Piece first = CrcOfPiece(file, 0, half, kCrc32Init, firstBuffer);
  worker.join();
  if (!first.error.Ok()) return first;
  if (!second.error.Ok()) return second;
  if (first.bytes != half) {  // the file shrank under us: the halves do not join
    return CrcOfPiece(file, 0, kToTheEnd, kCrc32Init, firstBuffer);
  }
  const uint32_t joined = Crc32Combine(first.crc, second.crc, static_cast<uint64_t>(second.bytes));
  // Whatever was appended meanwhile belongs to the file too.
  return CrcOfPiece(file, half + second.bytes, kToTheEnd, joined, firstBuffer);
}

}  // namespace

uint32_t FileCrc32(const std::string& path) {
  dos::File file;
  dos::ThrowIfError(file.Open(path, dos::Access::kRead));
  return FileCrc32(file);
}

uint32_t FileCrc32(dos::File& file) {
  int64_t size = 0;
  std::optional<Piece> piece;
  if (file.Size(size).Ok() && size >= kSplitThreshold) piece = CrcInTwoHalves(file, size);
  if (!piece) {
    AlignedBuffer buffer(kCrcBlockSize);
    piece = CrcOfPiece(file, 0, kToTheEnd, kCrc32Init, buffer);
  }
  dos::ThrowIfError(piece->error);
  return ~piece->crc;
}

}  // namespace fido
