// What an archive lists, whoever read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// One entry as an archive lists it.
struct ListedEntry {
  std::string storedName;  // as stored, folder parts and all
  bool plainFile = false;  // a file (not a folder, link or device)
  int64_t size = 0;        // the unpacked size its header declares (0 when it declares none)
};

// What an archive holds; `damage` names what went wrong when the list stopped early.
struct ArchiveListing {
  std::vector<ListedEntry> entries;
  std::string damage;
};

}  // namespace pelk
