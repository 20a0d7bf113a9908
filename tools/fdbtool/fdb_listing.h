// The two forms of `fdbtool list`: a table as the BBS lists an area to its callers, and JSON for
// scripts.
#pragma once

#include <string>

#include "ra/file_base_area.h"

namespace fdbtool {

// Name, size, date (MM-DD-YY), CRC-32 and the description, its further lines indented under the
// first; control characters are shown as ^X.
std::string ListingText(const ra::FdbArea& area);

// {"area": N, "files": [{"record", "name", "size", "date" (YYYY-MM-DD HH:MM:SS), "crc", "tag",
// "description": [lines]}]}
std::string ListingJson(const ra::FdbArea& area);

}  // namespace fdbtool
