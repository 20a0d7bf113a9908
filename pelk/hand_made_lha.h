// Tests only: LHA archives built byte by byte with level-2 headers, whose first two bytes are the
// header's length: nothing like the one-byte length of the level-0 and level-1 headers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fidoutil/byte_codec.h"
#include "pelk/lha_format.h"

namespace pelk {

// Stored ("-lh0-") entries: name and contents.
inline std::string HandMadeLha(const std::vector<std::pair<std::string, std::string>>& entries) {
  constexpr uint8_t kCommonHeader = 0x00, kFileNameHeader = 0x01;
  constexpr uint16_t kCommonHeaderSize = 1 + 2 + 2;
  std::string archive;
  for (const auto& [name, data] : entries) {
    const uint16_t nameHeaderSize = static_cast<uint16_t>(1 + name.size() + 2);
    fido::ByteWriter h;
    h.U16(static_cast<uint16_t>(26 + kCommonHeaderSize + nameHeaderSize));  // the whole header
    h.Bytes("-lh0-");
    h.U32(static_cast<uint32_t>(data.size()));  // packed
    h.U32(static_cast<uint32_t>(data.size()));  // unpacked
    h.U32(0);    // time, Unix
    h.U8(0x20);  // attribute
    h.U8(2);     // header level
    h.U16(lha::Crc16(data));
    h.U8('U');   // made on Unix
    h.U16(kCommonHeaderSize);
    h.U8(kCommonHeader);
    const size_t crcAt = h.Size();
    h.U16(0);    // the header's CRC, taken with this field 0
    h.U16(nameHeaderSize);
    h.U8(kFileNameHeader);
    h.Bytes(name);
    h.U16(0);  // no further extended header
    h.PatchU16(crcAt, lha::Crc16(h.Data()));
    archive += h.Data() + data;
  }
  return archive + '\0';  // the end of the archive
}

}  // namespace pelk
