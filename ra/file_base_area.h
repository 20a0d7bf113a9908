// One file area's database read whole: its header records with the index record and the
// description each points at, and what is odd about the three files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ra/file_base.h"
#include "ra/file_base_record.h"

namespace ra {

// Where a description pointer leads.
enum class DescriptionState {
  kFound,         // text ending in its NUL
  kPastEnd,       // the offset lies at or beyond the end of the text file
  kUnterminated,  // no NUL before the end of the file or within the longest description
};

// pelk writes at most 80 lines of at most 255 characters; a description longer than this is
// damage, not text.
inline constexpr size_t kMaxDescriptionBytes = 64 * 1024;

struct AreaRecord {
  uint32_t number = 0;  // 1-based position in the header file
  FileBaseEntry header;
  std::optional<IndexEntry> index;  // none when the index file has no record at this position
  DescriptionState description = DescriptionState::kFound;
  std::vector<std::string> descriptionLines;  // what was found, also when unterminated
};

struct FdbArea {
  uint16_t number = 0;
  FileBaseFiles files;
  int64_t headerBytes = 0;
  int64_t indexBytes = 0;
  int64_t textBytes = 0;
  std::vector<AreaRecord> records;  // free slots (empty names) left out
};

// Reads area `area` below `fileBaseDir` (a separator is added when missing). A missing or
// unreadable header, index or text file throws dos::IoError naming it.
FdbArea ReadFdbArea(const std::string& fileBaseDir, uint16_t area);

}  // namespace ra
