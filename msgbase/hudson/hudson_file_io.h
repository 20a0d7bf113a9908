// Record-sized reads and writes on the open base files, through the retrying helpers. A failure
// names the operation and the file (100 when a file ends before the bytes asked for).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/file.h"
#include "dos/status.h"

namespace msgbase::hudson {

// Up to `count` bytes from the file's position; `bytes` holds what was there.
dos::Status ReadUpTo(dos::File& file, size_t count, std::string& bytes);
// Exactly `count` bytes, or 100.
dos::Status ReadExactly(dos::File& file, size_t count, std::string& bytes);
dos::Status WriteBytes(dos::File& file, const std::string& bytes);
dos::Status SeekToRecordOf(dos::File& file, uint32_t record, size_t recordSize);
// Whole records in the file; a torn record at the end does not count.
dos::Status CountRecords(const dos::File& file, size_t recordSize, uint32_t& count);

}  // namespace msgbase::hudson
