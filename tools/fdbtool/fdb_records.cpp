/*
 * Decodes one fixed-size record by reading its fields in stored order, then jumping to the
 * description offset.
 */
#include "tools/fdbtool/fdb_records.h"

#include "fidoutil/byte_codec.h"

namespace fdbtool {

pelk::FileBaseEntry DecodeHeaderRecord(std::string_view record) {
  fido::ByteReader r(record);
  pelk::FileBaseEntry entry;
  entry.fileName = r.ShortText(pelk::kFdbNameLength);
  entry.size = r.U32();
  entry.crc = r.U32();
  entry.areaTag = r.ShortText(pelk::kFdbAreaTagLength);
  entry.importTime = r.U32();
  // The fields read so far end well before the offset; the bytes between them are skipped without
  // being decoded.
  r.SeekTo(pelk::kFdbHeaderDescOffsetAt);
  entry.descriptionOffset = r.U32();
  return entry;
}

IndexEntry DecodeIndexRecord(std::string_view record) {
  fido::ByteReader r(record);
  IndexEntry entry;
  entry.fileName = r.ShortText(pelk::kFdbNameLength);
  entry.importTime = r.U32();
  r.SeekTo(pelk::kFdbIndexDescOffsetAt);
  entry.descriptionOffset = r.U32();
  return entry;
}

}  // namespace fdbtool
