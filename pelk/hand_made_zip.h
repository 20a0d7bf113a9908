// Tests only: ZIP archives built byte by byte, so that an entry can carry any name or be a
// symbolic link, which no well-behaved archiver would write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fidoutil/byte_codec.h"
#include "fidoutil/crc32.h"

namespace pelk {

struct HandMadeEntry {
  std::string name;
  std::string data;  // stored as it is; for a link, its target
  bool symlink = false;
};

// Stored entries, made on a Unix host (so that the mode in the external attributes counts).
inline std::string HandMadeZip(const std::vector<HandMadeEntry>& entries) {
  constexpr uint16_t kMadeOnUnix = (3 << 8) | 20;
  fido::ByteWriter out;
  fido::ByteWriter central;
  for (const HandMadeEntry& e : entries) {
    const uint32_t offset = static_cast<uint32_t>(out.Size());
    const uint32_t crc = fido::Crc32(e.data.data(), e.data.size());
    const uint32_t size = static_cast<uint32_t>(e.data.size());
    out.U32(0x04034B50);
    out.U16(20);  // version needed
    out.U16(0);   // flags
    out.U16(0);   // stored
    out.U16(0);   // time
    out.U16(0x21);  // date: 1 January 1980
    out.U32(crc);
    out.U32(size);
    out.U32(size);
    out.U16(static_cast<uint16_t>(e.name.size()));
    out.U16(0);
    out.Bytes(e.name);
    out.Bytes(e.data);

    const uint32_t mode = e.symlink ? 0120777 : 0100644;
    central.U32(0x02014B50);
    central.U16(kMadeOnUnix);
    central.U16(20);
    central.U16(0);
    central.U16(0);
    central.U16(0);
    central.U16(0x21);
    central.U32(crc);
    central.U32(size);
    central.U32(size);
    central.U16(static_cast<uint16_t>(e.name.size()));
    central.U16(0);  // extra
    central.U16(0);  // comment
    central.U16(0);  // disk
    central.U16(0);  // internal attributes
    central.U32(mode << 16);
    central.U32(offset);
    central.Bytes(e.name);
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.Size());
  out.Bytes(central.Data());
  out.U32(0x06054B50);
  out.U16(0);
  out.U16(0);
  out.U16(static_cast<uint16_t>(entries.size()));
  out.U16(static_cast<uint16_t>(entries.size()));
  out.U32(static_cast<uint32_t>(central.Size()));
  out.U32(centralOffset);
  out.U16(0);
  return out.Take();
}

}  // namespace pelk
