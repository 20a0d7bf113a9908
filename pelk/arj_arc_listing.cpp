#include "pelk/arj_arc_listing.h"

#include <vector>

#include "fidoutil/byte_codec.h"

namespace pelk {
namespace {

constexpr size_t kArjMaxBasicHeader = 2600;
constexpr size_t kArjBasicHeaderFixed = 30;  // through the host data field
constexpr uint8_t kArjBinary = 0, kArjText = 1;

constexpr uint8_t kArcEnd = 0;
constexpr uint8_t kArcOldStored = 1;  // its header has no original size
constexpr uint8_t kArcFirstSpecialMethod = 20;
constexpr size_t kArcHeader = 29, kArcOldHeader = 25, kArcNameWidth = 13;

std::string Read(const ReadAtFunction& readAt, int64_t offset, size_t n) {
  std::string bytes(n, '\0');
  bytes.resize(readAt(offset, bytes.data(), n));
  return bytes;
}

// The ARJ header at the offset: false with the damage noted when it is not whole.
struct ArjHeader {
  uint8_t fileType = 0;
  uint32_t compressedSize = 0;
  uint32_t originalSize = 0;
  std::string name;
  bool extended = false;
  int64_t end = 0;  // the offset after the header and its extended headers
};

// 1: a header read; 0: the end-of-archive mark; -1: damage.
int ReadArjHeader(const ReadAtFunction& readAt, int64_t offset, ArjHeader& h) {
  const std::string lead = Read(readAt, offset, 4);
  fido::ByteReader in(lead);
  const uint8_t mark0 = in.U8(), mark1 = in.U8();
  const uint16_t size = in.U16();
  if (lead.size() < 4 || mark0 != kArjMark0 || mark1 != kArjMark1) return -1;
  if (size == 0) return 0;
  if (size < kArjBasicHeaderFixed || size > kArjMaxBasicHeader) return -1;
  const std::string basic = Read(readAt, offset + 4, size);
  if (basic.size() < size) return -1;
  fido::ByteReader b(basic);
  const uint8_t firstHeaderSize = b.U8();
  b.Skip(5);  // archiver versions, host, flags, method
  h.fileType = b.U8();
  b.Skip(5);  // reserved, date and time
  h.compressedSize = b.U32();
  h.originalSize = b.U32();
  if (firstHeaderSize > size) return -1;
  const size_t nameEnd = basic.find('\0', firstHeaderSize);
  h.name = basic.substr(firstHeaderSize, nameEnd == std::string::npos ? std::string::npos
                                                                       : nameEnd - firstHeaderSize);
  int64_t pos = offset + 4 + size + 4;  // the basic header's CRC follows it
  for (;;) {
    const std::string extSize = Read(readAt, pos, 2);
    if (extSize.size() < 2) return -1;
    const uint16_t n = fido::ByteReader(extSize).U16();
    pos += 2;
    if (n == 0) break;
    h.extended = true;
    pos += n + 4;
  }
  h.end = pos;
  return 1;
}

// Links and other Unix special files have a type of their own and carry their details in
// extended headers.
bool ArjPlainFile(const ArjHeader& h) {
  return (h.fileType == kArjBinary || h.fileType == kArjText) && !h.extended;
}

}  // namespace

ArchiveListing ListArjEntries(const ReadAtFunction& readAt) {
  ArchiveListing listing;
  ArjHeader main;
  if (ReadArjHeader(readAt, 0, main) != 1) {
    listing.damage = "no ARJ main header";
    return listing;
  }
  int64_t pos = main.end;
  for (;;) {
    ArjHeader h;
    const int r = ReadArjHeader(readAt, pos, h);
    if (r == 0) return listing;
    if (r < 0) {
      listing.damage = "damaged ARJ header at offset " + std::to_string(pos);
      return listing;
    }
    listing.entries.push_back({h.name, ArjPlainFile(h), h.originalSize});
    pos = h.end + h.compressedSize;
  }
}

ArchiveListing ListArcEntries(const ReadAtFunction& readAt) {
  ArchiveListing listing;
  int64_t pos = 0;
  for (;;) {
    const std::string header = Read(readAt, pos, kArcHeader);
    fido::ByteReader in(header);
    const uint8_t mark = in.U8(), method = in.U8();
    if (header.size() < 2 || mark != kArcMark) {
      listing.damage = "damaged ARC header at offset " + std::to_string(pos);
      return listing;
    }
    if (method == kArcEnd) return listing;
    const size_t headerSize = method == kArcOldStored ? kArcOldHeader : kArcHeader;
    if (header.size() < headerSize) {
      listing.damage = "damaged ARC header at offset " + std::to_string(pos);
      return listing;
    }
    const std::string name = in.ZText(kArcNameWidth);
    const uint32_t compressedSize = in.U32();
    in.Skip(6);  // date, time, CRC
    // The old stored method keeps the bytes as they are and has no field for their size.
    const uint32_t originalSize = method == kArcOldStored ? compressedSize : in.U32();
    listing.entries.push_back({name, method < kArcFirstSpecialMethod, originalSize});
    pos += static_cast<int64_t>(headerSize) + compressedSize;
  }
}

}  // namespace pelk
