/*
 * Moves records between the open base files and byte strings, and turns record numbers into file
 * positions and file sizes into record counts.
 */
#include "msgbase/hudson/hudson_file_io.h"

#include "dos/errors.h"
#include "msgbase/shared_file.h"

namespace msgbase::hudson {

dos::Status ReadUpTo(dos::File& file, size_t count, std::string& bytes) {
  bytes.assign(count, '\0');
  size_t done = 0;
  dos::Status status = ReadRetry(file, bytes.data(), count, done);
  // Cut to what arrived, even after a failure, so the zero filling is never taken for file data.
  bytes.resize(done);
  return status;
}

dos::Status ReadExactly(dos::File& file, size_t count, std::string& bytes) {
  dos::Status status = ReadUpTo(file, count, bytes);
  // A real read error keeps its own code; only a clean but short read becomes kReadPastEnd.
  if (status.Ok() && bytes.size() < count) {
    return dos::Status(dos::kReadPastEnd, "read", file.PathText());
  }
  return status;
}

dos::Status WriteBytes(dos::File& file, const std::string& bytes) {
  return WriteRetry(file, bytes.data(), bytes.size());
}

dos::Status SeekToRecordOf(dos::File& file, uint32_t record, size_t recordSize) {
  return SeekChecked(file, static_cast<int64_t>(record) * static_cast<int64_t>(recordSize));
}

dos::Status CountRecords(const dos::File& file, size_t recordSize, uint32_t& count) {
  int64_t size = 0;
  dos::Status status = file.Size(size);
  // The division drops a torn tail: 237 bytes of 187-byte records count as 1.
  count = status.Ok() ? static_cast<uint32_t>(size / static_cast<int64_t>(recordSize)) : 0;
  return status;
}

}  // namespace msgbase::hudson
