/*
 * Converts the JAM records between structs and little-endian bytes, and handles the subfields that
 * follow a message header. The order of the writer calls in an encoder is the stored layout, and
 * its decoder reads in that same order, so the two must change together. The two header decoders
 * check length and signature, while the index and last-read decoders leave the length to their
 * caller. AppendSubfield builds the area that ForEachSubfield later walks, and NameCrc gives the
 * value by which names are matched without reading their text.
 */
#include "msgbase/jam/jam_records.h"

#include <algorithm>

#include "fidoutil/byte_codec.h"
#include "fidoutil/crc32.h"

namespace msgbase::jam {

std::string EncodeBaseHeader(const BaseHeader& header) {
  fido::ByteWriter w;
  w.Bytes(kSignature);
  w.U32(header.dateCreated);
  w.U32(header.modCounter);
  w.U32(header.activeMsgs);
  w.U32(header.passwordCrc);
  w.U32(header.baseMsgNum);
  w.Zeros(kBaseReservedSize);
  return w.Take();
}

bool DecodeBaseHeader(std::string_view bytes, BaseHeader& header) {
  // The length is tested before any field is read, and `header` keeps its former values when the
  // result is false.
  if (bytes.size() < kBaseHeaderSize || bytes.substr(0, kSignatureSize) != kSignature) return false;
  fido::ByteReader r(bytes);
  r.Skip(kSignatureSize);
  header.dateCreated = r.U32();
  header.modCounter = r.U32();
  header.activeMsgs = r.U32();
  header.passwordCrc = r.U32();
  // The reserved bytes after this field are not read, so decoding and encoding again turns them
  // into zeros.
  header.baseMsgNum = r.U32();
  return true;
}

std::string EncodeMsgHeader(const MsgHeader& header) {
  fido::ByteWriter w;
  w.Bytes(kSignature);
  w.U16(header.revision);
  // The zero word fills bytes 6 and 7: signature at 0, revision at 4, so subfieldLen lands at 8.
  w.U16(0);
  w.U32(header.subfieldLen);
  w.U32(header.timesRead);
  w.U32(header.msgIdCrc);
  w.U32(header.replyCrc);
  w.U32(header.replyTo);
  w.U32(header.reply1st);
  w.U32(header.replyNext);
  w.U32(header.dateWritten);
  w.U32(header.dateReceived);
  w.U32(header.dateProcessed);
  w.U32(header.messageNumber);
  w.U32(header.attribute);
  w.U32(header.attribute2);
  w.U32(header.offset);
  w.U32(header.txtLen);
  w.U32(header.passwordCrc);
  w.U32(header.cost);
  return w.Take();
}

bool DecodeMsgHeader(std::string_view bytes, MsgHeader& header) {
  if (bytes.size() < kMsgHeaderSize || bytes.substr(0, kSignatureSize) != kSignature) return false;
  fido::ByteReader r(bytes);
  r.Skip(kSignatureSize);
  header.revision = r.U16();
  // Steps over the reserved word; its stored value is not kept, and EncodeMsgHeader writes 0
  // there.
  r.Skip(2);
  header.subfieldLen = r.U32();
  header.timesRead = r.U32();
  header.msgIdCrc = r.U32();
  header.replyCrc = r.U32();
  header.replyTo = r.U32();
  header.reply1st = r.U32();
  header.replyNext = r.U32();
  header.dateWritten = r.U32();
  header.dateReceived = r.U32();
  header.dateProcessed = r.U32();
  header.messageNumber = r.U32();
  header.attribute = r.U32();
  header.attribute2 = r.U32();
  header.offset = r.U32();
  header.txtLen = r.U32();
  header.passwordCrc = r.U32();
  header.cost = r.U32();
  return true;
}

std::string EncodeIndexRecord(const IndexRecord& record) {
  fido::ByteWriter w;
  w.U32(record.toCrc);
  w.U32(record.hdrOffset);
  return w.Take();
}

// The record carries no signature, so whatever bytes come in are taken as its two fields.
IndexRecord DecodeIndexRecord(std::string_view bytes) {
  fido::ByteReader r(bytes);
  IndexRecord record;
  record.toCrc = r.U32();
  record.hdrOffset = r.U32();
  return record;
}

// An offset of 1024 is live, while 80000400h is empty whatever its lower bits say.
bool IsEmptySlot(const IndexRecord& record) { return (record.hdrOffset & kEmptyOffsetBit) != 0; }

std::string EncodeLastRead(const LastReadRecord& record) {
  fido::ByteWriter w;
  w.U32(record.userCrc);
  w.U32(record.userId);
  w.U32(record.lastReadMsg);
  w.U32(record.highReadMsg);
  return w.Take();
}

LastReadRecord DecodeLastRead(std::string_view bytes) {
  fido::ByteReader r(bytes);
  LastReadRecord record;
  record.userCrc = r.U32();
  record.userId = r.U32();
  record.lastReadMsg = r.U32();
  record.highReadMsg = r.U32();
  return record;
}

bool AppendSubfield(std::string& area, uint16_t kind, std::string_view text) {
  // The test comes before any change, so a refused subfield leaves `area` as it was. "Ann" needs 8
  // + 3 = 11 bytes.
  if (area.size() + kSubfieldHeadSize + text.size() >= kSubfieldAreaSize) return false;
  fido::ByteWriter w;
  w.U16(kind);
  w.U16(0);
  w.U32(static_cast<uint32_t>(text.size()));
  w.Bytes(text);
  area += w.Data();
  return true;
}

void ForEachSubfield(std::string_view area, uint32_t subfieldLen,
                     const std::function<void(uint16_t kind, std::string_view text)>& visit) {
  // The smallest of the three limits wins, so a subfieldLen of FFFFFFFFh from a damaged header
  // merely means the whole area.
  size_t end = std::min<size_t>({area.size(), subfieldLen, kSubfieldAreaSize});
  size_t pos = 0;
  // A subfield must at least have its 8-byte head inside the bounds.
  while (pos < end && end - pos >= kSubfieldHeadSize) {
    fido::ByteReader r(area.substr(pos, kSubfieldHeadSize));
    uint16_t kind = r.U16();
    r.U16();
    uint32_t datLen = r.U32();
    size_t textStart = pos + kSubfieldHeadSize;
    // The loop condition leaves room for the head, so end - textStart cannot go below zero. A
    // DatLen of FFFFFFF0h with 5 bytes left gives a textLen of 5.
    size_t textLen = std::min<size_t>(datLen, end - textStart);
    // The text is a view into `area`, so a visitor must copy what it wants to keep longer than the
    // area lives.
    visit(kind, area.substr(textStart, textLen));
    // A clipped subfield is the last one, as no next head can be located after it.
    if (datLen > end - textStart) break;
    // Even a DatLen of 0 moves on by the head's 8 bytes, so the walk comes to an end.
    pos = textStart + datLen;
  }
}

uint32_t NameCrc(std::string_view text) {
  uint32_t crc = 0xFFFFFFFF;
  for (char c : text) {
    // Where char is signed, C4h would be negative; the cast hands the CRC the value 196.
    uint8_t byte = static_cast<uint8_t>(c);
    // 'B' is 42h, and 42h - 41h + 61h = 62h, which is 'b'.
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
    crc = fido::Crc32Update(byte, crc);
  }
  return crc;
}

}  // namespace msgbase::jam
