/*
 * Converts between entries in memory and the fixed-size records and description text on disk. The
 * encoders write the fields in order, so the widths before each field fix its place. The decoders
 * read the leading fields and then jump to the description offset, which must stay in step with
 * the encoders.
 */
#include "ra/file_base_record.h"

#include "fidoutil/byte_codec.h"

namespace ra {

namespace {

constexpr size_t kExtraTextLength = 15;  // the empty texts of the header record
constexpr size_t kExtraTextCount = 6;
constexpr size_t kHeaderTailZeros = 20;
constexpr size_t kIndexReservedValues = 5;

}  // namespace

std::string EncodeHeaderRecord(const FileBaseEntry& entry) {
  fido::ByteWriter w;
  w.ShortText(entry.fileName, kFdbNameLength);
  w.U32(entry.size);
  w.U32(entry.crc);
  w.ShortText(entry.areaTag, kFdbAreaTagLength);
  w.U32(entry.importTime);
  w.U32(entry.importTime);
  w.U32(entry.importTime);
  w.U16(0);
  w.U8(0);
  // Each text takes a length byte and 15 characters, so six take 96 bytes, from 72 to 168; the
  // next two bytes bring the description offset to 170.
  for (size_t i = 0; i < kExtraTextCount; ++i) w.ShortText("", kExtraTextLength);
  w.U16(0);
  w.U32(entry.descriptionOffset);
  w.Zeros(kHeaderTailZeros);
  return w.Take();
}

std::string EncodeIndexRecord(const FileBaseEntry& entry) {
  fido::ByteWriter w;
  w.ShortText(entry.fileName, kFdbNameLength);
  w.U32(entry.importTime);
  // 13 bytes of name, 4 of time and these 20 put the offset at 37.
  for (size_t i = 0; i < kIndexReservedValues; ++i) w.U32(0);
  w.U32(entry.descriptionOffset);
  return w.Take();
}

FileBaseEntry DecodeHeaderRecord(std::string_view record) {
  fido::ByteReader r(record);
  FileBaseEntry entry;
  entry.fileName = r.ShortText(kFdbNameLength);
  entry.size = r.U32();
  entry.crc = r.U32();
  entry.areaTag = r.ShortText(kFdbAreaTagLength);
  entry.importTime = r.U32();
  r.SeekTo(kFdbHeaderDescOffsetAt);
  entry.descriptionOffset = r.U32();
  return entry;
}

IndexEntry DecodeIndexRecord(std::string_view record) {
  fido::ByteReader r(record);
  IndexEntry entry;
  entry.fileName = r.ShortText(kFdbNameLength);
  entry.importTime = r.U32();
  r.SeekTo(kFdbIndexDescOffsetAt);
  entry.descriptionOffset = r.U32();
  return entry;
}

std::string RecordName(std::string_view record) {
  fido::ByteReader r(record);
  return r.ShortText(kFdbNameLength);
}

std::string EncodeDescription(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  // Appended as a character, since a "\0" literal would add nothing. Without lines the NUL is the
  // whole description, so every entry still has its own offset.
  text += '\0';
  return text;
}

}  // namespace ra
