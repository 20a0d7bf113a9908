// Filling a file area's database in its own record layout, so that benchmarks start from a large
// area without paying for the slow way of building it.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Makes the IDX, HDR and TXT folders of the file database folder (ending in a separator).
void MakeFileBaseFolders(const std::string& fileBaseDir);

// The database files of area `area` under `fileBaseDir` (its folders made), replaced by `entries` other files named OLDn.ZIP, each with a one-line description.
void FillFileArea(const std::string& fileBaseDir, uint16_t area, const std::string& areaTag,
                  int entries);

}  // namespace bench
