// RemoteAccess's CONFIG.RA, MESSAGES.RA and FILES.RA encoded, for a system set up without RA:
// the fields the system reads are filled in, every other byte is zero, and LoadRaData reads back
// what these give. A text longer than its field (the widths in ra_format.h) is cut, so a caller
// checks its texts first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ra/ra_data.h"

namespace ra {

// The first CONFIG.RA version whose MESSAGES.RA and FILES.RA records carry their own numbers.
inline constexpr uint16_t kNumberedVersion = kLastPositionalVersion + 1;

struct ConfigRaRecord {
  uint16_t version = kNumberedVersion;
  std::string msgBaseDir;   // the Hudson message base, with its separator
  std::string fileBaseDir;  // the file database (IDX, HDR and TXT below it), with its separator
};

struct MessagesRaRecord {
  uint16_t number = 0;
  std::string name;     // empty: a free slot
  bool jam = false;     // else a Hudson board, numbered by its position
  std::string jamPath;  // the JAM base without its extension
};

struct FilesRaRecord {
  uint16_t number = 0;
  std::string name;  // empty: a free slot
  std::string directory;
};

std::string EncodeConfigRa(const ConfigRaRecord& config);
std::string EncodeMessagesRa(const std::vector<MessagesRaRecord>& areas);
std::string EncodeFilesRa(const std::vector<FilesRaRecord>& areas);

}  // namespace ra
