// Reading RA's file database records back: the inverse of pelk's encoders, over the same record
// sizes and field widths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pelk/file_base_record.h"

namespace fdbtool {

// An index record: the name, the import time and where the description begins.
struct IndexEntry {
  std::string fileName;
  uint32_t importTime = 0;
  uint32_t descriptionOffset = 0;
};

// A record shorter than its size reads its missing bytes as zero.
pelk::FileBaseEntry DecodeHeaderRecord(std::string_view record);
IndexEntry DecodeIndexRecord(std::string_view record);

}  // namespace fdbtool
