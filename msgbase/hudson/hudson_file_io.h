// Record-sized reads and writes on the open base files, through the retrying helpers; results are
// DOS codes (100 when a file ends before the bytes asked for).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/file.h"

namespace msgbase::hudson {

// Up to `count` bytes from the file's position; `bytes` holds what was there.
uint16_t ReadUpTo(dos::File& file, size_t count, std::string& bytes);
// Exactly `count` bytes, or 100.
uint16_t ReadExactly(dos::File& file, size_t count, std::string& bytes);
uint16_t WriteBytes(dos::File& file, const std::string& bytes);
uint16_t SeekToRecordOf(dos::File& file, uint32_t record, size_t recordSize);
// Whole records in the file; a torn record at the end does not count.
uint16_t CountRecords(const dos::File& file, size_t recordSize, uint32_t& count);

}  // namespace msgbase::hudson
