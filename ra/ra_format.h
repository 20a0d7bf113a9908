// Where the fields the system uses lie in RemoteAccess's CONFIG.RA, MESSAGES.RA and FILES.RA
// records, shared by their reader (ra_data) and their encoder (ra_records).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ra/ra_data.h"

namespace ra::format {

// CONFIG.RA: the layout version, the Hudson message base and the file database folders.
inline constexpr size_t kConfigVersionAt = 0;
inline constexpr size_t kConfigMsgBasePathAt = 995;
inline constexpr size_t kConfigFileBasePathAt = 3089;
// RA writes at most this many characters of each folder; the reader takes up to a length byte's
// worth, so a file written by another tool still reads.
inline constexpr size_t kConfigPathWritten = 79;
inline constexpr size_t kConfigPathRead = 255;

// MESSAGES.RA and FILES.RA records both begin with the area's number and its name.
inline constexpr size_t kAreaNumberAt = 0;
inline constexpr size_t kAreaNameLengthAt = 4;
inline constexpr size_t kAreaNameCapacity = 40;

inline constexpr size_t kMsgAreaFlagsAt = 47;
inline constexpr uint8_t kMsgAreaJamFlag = 0x80;
inline constexpr size_t kMsgAreaJamPathAt = 145;
inline constexpr size_t kMsgAreaJamPathCapacity = kMessagesRaRecordSize - kMsgAreaJamPathAt - 1;

inline constexpr size_t kFileAreaPathAt = 46;
inline constexpr size_t kFileAreaPathCapacity = 79;

}  // namespace ra::format
