// The records of RA's file database, written and read back: a header record and an index record
// per file, and the description text they point into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ra {

inline constexpr size_t kFdbHeaderRecordSize = 194;
inline constexpr size_t kFdbIndexRecordSize = 41;
inline constexpr size_t kFdbNameLength = 12;  // both records begin with the name field
inline constexpr size_t kFdbAreaTagLength = 35;
inline constexpr size_t kFdbHeaderDescOffsetAt = 170;
inline constexpr size_t kFdbIndexDescOffsetAt = 37;

// One file as the database records it.
struct FileBaseEntry {
  std::string fileName;
  uint32_t size = 0;
  uint32_t crc = 0;
  std::string areaTag;
  uint32_t importTime = 0;         // DOS packed date and time
  uint32_t descriptionOffset = 0;  // where its description begins in the text file
};

std::string EncodeHeaderRecord(const FileBaseEntry& entry);
std::string EncodeIndexRecord(const FileBaseEntry& entry);

// An index record read back: the name, the import time and where the description begins.
struct IndexEntry {
  std::string fileName;
  uint32_t importTime = 0;
  uint32_t descriptionOffset = 0;
};

// Records read back. A record may be short: its missing bytes read as zero.
FileBaseEntry DecodeHeaderRecord(std::string_view record);
IndexEntry DecodeIndexRecord(std::string_view record);
// Only the name field that begins a header or an index record, for walks over whole files.
std::string RecordName(std::string_view record);

// The bytes a description adds to the text file: each line and CR LF, then one NUL.
std::string EncodeDescription(const std::vector<std::string>& lines);

}  // namespace ra
