// RemoteAccess's own files: CONFIG.RA, MESSAGES.RA and FILES.RA, read once per run into the
// file areas (number → directory) and message areas (number → message area identifier).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ra {

inline constexpr size_t kConfigRaRecordSize = 6331;
inline constexpr size_t kMessagesRaRecordSize = 224;
inline constexpr size_t kFilesRaRecordSize = 168;
// CONFIG.RA versions above this one give MESSAGES.RA and FILES.RA records their own numbers.
inline constexpr uint16_t kLastPositionalVersion = 0x202;
// MESSAGES.RA records beyond this position are JAM areas whatever their flags say.
inline constexpr size_t kMaxHudsonBoards = 200;

struct RaFileArea {
  uint16_t number = 0;
  std::string directory;  // always ends in a separator
};

struct RaMsgArea {
  uint16_t number = 0;
  std::string areaId;  // "H" + board + directory, "J" + JAM base path, or empty (free slot)
};

struct RaData {
  std::vector<RaFileArea> fileAreas;  // file order, named records only
  std::vector<RaMsgArea> msgAreas;    // file order, every record
  std::string fileBaseDir;            // the file database root, ends in a separator
  std::string msgBaseDir;             // the Hudson message base
};

// Reads the three files in the RA directory (the whole value of RA) and returns what they hold;
// it shows nothing, so a caller with a screen tells the sysop itself. Throws dos::IoError: 3 when
// the directory does not exist, 2 when a file is missing.
RaData LoadRaData(const std::string& raDir);

// The directory of the last file area with that number, or empty text.
std::string RaFileAreaDir(const RaData& ra, uint16_t number);
// The identifier of the first message area with that number, or empty text.
std::string RaMsgAreaId(const RaData& ra, uint16_t number);

}  // namespace ra
