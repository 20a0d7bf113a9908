// The LHA archive as pelk writes it: stored ("-lh0-") entries with level-2 headers, whose first
// two bytes are the length of the whole header, then a single zero byte for the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelk::lha {

inline constexpr std::string_view kStoredMethod = "-lh0-";
// The fixed part of a level-2 header, up to and including the size of the first extended header.
inline constexpr size_t kFixedHeaderSize = 26;
inline constexpr uint8_t kReservedAttribute = 0x20;
inline constexpr uint8_t kHeaderLevel = 2;
inline constexpr uint8_t kMadeOnUnix = 'U';
// Extended headers: a type byte, its data, the size of the next one (0 for none).
inline constexpr uint8_t kCommonHeader = 0x00;    // the CRC-16 of the whole header
inline constexpr uint8_t kFileNameHeader = 0x01;  // the name, without folders
inline constexpr size_t kCommonHeaderSize = 1 + 2 + 2;
inline constexpr size_t kFileNameHeaderOverhead = 1 + 2;
// The archive ends with this byte where the next header would begin, so a header whose length
// has a low byte of 0 gets one byte of padding.
inline constexpr uint8_t kEndOfArchive = 0;

// CRC-16 as LHA uses it (polynomial A001h, reflected), continued from `crc` (0 to start).
inline uint16_t Crc16(std::string_view bytes, uint16_t crc = 0) {
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

}  // namespace pelk::lha
