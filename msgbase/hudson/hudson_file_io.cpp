/*
 * Turns byte and record counts into reads, writes and seeks on an open base file, folding each
 * outcome into one 16-bit code where 0 is success.
 */
#include "msgbase/hudson/hudson_file_io.h"

#include "dos/errors.h"
#include "msgbase/shared_file.h"

namespace msgbase::hudson {

uint16_t ReadUpTo(dos::File& file, size_t count, std::string& bytes) {
  bytes.assign(count, '\0');
  size_t done = 0;
  bool ok = ReadRetry(file, bytes.data(), count, done);
  bytes.resize(done);
  return ok ? 0 : LastIoError();
}

uint16_t ReadExactly(dos::File& file, size_t count, std::string& bytes) {
  uint16_t code = ReadUpTo(file, count, bytes);
  // ReadUpTo reports 0 even when it got fewer bytes, so only the length shows here that the file
  // ended early.
  if (code == 0 && bytes.size() < count) code = dos::kReadPastEnd;
  return code;
}

uint16_t WriteBytes(dos::File& file, const std::string& bytes) {
  return WriteRetry(file, bytes.data(), bytes.size()) ? 0 : LastIoError();
}

uint16_t SeekToRecordOf(dos::File& file, uint32_t record, size_t recordSize) {
  // Both factors are widened before the product: record 30000000 of 187 bytes starts at
  // 5610000000, past 32 bits.
  return SeekChecked(file, static_cast<int64_t>(record) * static_cast<int64_t>(recordSize))
             ? 0
             : LastIoError();
}

uint16_t CountRecords(const dos::File& file, size_t recordSize, uint32_t& count) {
  int64_t size = 0;
  int code = file.Size(size);
  count = code == 0 ? static_cast<uint32_t>(size / static_cast<int64_t>(recordSize)) : 0;
  return static_cast<uint16_t>(code);
}

}  // namespace msgbase::hudson
