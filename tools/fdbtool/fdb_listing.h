// The two forms of `fdbtool list`: a table as the BBS lists an area to its callers, and JSON for
// scripts. Both keep the texts in code page 437; the table is shown in the terminal's character
// set by the caller, the JSON is UTF-8.
#pragma once

#include <string>

#include "ra/file_base_area.h"

namespace fdbtool {

// Name, size, date (MM-DD-YY), CRC-32 and the description, its further lines indented under the
// first; control characters are shown as ^X.
std::string ListingText(const ra::FdbArea& area);

// One JSON object a line for each file, as msgtool writes its messages: area, record, name, size,
// date (MM-DD-YY), time (HH:MM), datetime (ISO 8601), crc, tag and the description's lines.
std::string ListingJson(const ra::FdbArea& area);

}  // namespace fdbtool
