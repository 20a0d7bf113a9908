// Directory searches with DOS masks and attributes, in one order on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/status.h"

namespace dos {

enum Attribute : uint8_t {
  kAttrReadOnly = 0x01,  // the owner may not write
  kAttrHidden = 0x02,    // the name starts with "."
  kAttrSystem = 0x04,    // never set on this platform
  kAttrVolume = 0x08,    // never set on this platform
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,   // set on every regular file
};

struct FindEntry {
  std::string name;      // as it is on disk
  uint8_t attributes = 0;
  int64_t size = 0;
  uint32_t packedTime = 0;  // DOS packed modification date and time, local
};

// True when the name matches the DOS mask: "*" and "?" within the name and within the extension
// (the part after the last "."); "*.*" matches every name. Case is ignored.
bool MatchMask(const std::string& name, const std::string& mask);

// Find-first/find-next in one call: every entry of the directory part of `pathMask` whose name
// matches its name part, sorted by upper-cased name. Regular files are always included; hidden
// files and directories only when `attributes` asks for them ("." and ".." are never listed).
// Succeeds with at least one entry; else fails as operation "search" on `pathMask`, with
// kFileNotFound (2) when nothing matches (which callers that expect nothing check for) and
// kPathNotFound (3) when the directory does not exist.
Status FindFiles(const std::string& pathMask, uint8_t attributes, std::vector<FindEntry>& entries);

}  // namespace dos
