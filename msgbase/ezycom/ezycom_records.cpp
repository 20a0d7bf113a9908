/*
 * Moves values in and out of the bytes of an Ezycom header record and computes what two shared
 * files need. Getters decode with a ByteReader that starts at the field and ends with the record;
 * the wider setters encode into a ByteWriter first and let Put copy the result over the field. The
 * two free functions work without a record.
 */
#include "msgbase/ezycom/ezycom_records.h"

#include "fidoutil/byte_codec.h"
#include "fidoutil/crc32.h"
#include "fidoutil/text.h"
#include "msgbase/address_words.h"

namespace msgbase::ezycom {

uint16_t HeaderRecord::U16(size_t offset) const {
  fido::ByteReader r(bytes_.data() + offset, bytes_.size() - offset);
  return r.U16();
}

uint32_t HeaderRecord::U32(size_t offset) const {
  fido::ByteReader r(bytes_.data() + offset, bytes_.size() - offset);
  return r.U32();
}

void HeaderRecord::SetU16(size_t offset, uint16_t value) {
  fido::ByteWriter w;
  w.U16(value);
  Put(offset, w.Data());
}

void HeaderRecord::SetU32(size_t offset, uint32_t value) {
  fido::ByteWriter w;
  w.U32(value);
  Put(offset, w.Data());
}

void HeaderRecord::SetBit(size_t offset, uint8_t bit, bool on) {
  bytes_[offset] = static_cast<uint8_t>(on ? bytes_[offset] | bit : bytes_[offset] & ~bit);
}

fido::FidoAddress HeaderRecord::Address(size_t offset) const {
  fido::ByteReader r(bytes_.data() + offset, bytes_.size() - offset);
  return GetAddressWords(r);
}

void HeaderRecord::SetAddress(size_t offset, const fido::FidoAddress& address) {
  fido::ByteWriter w;
  PutAddressWords(w, address);
  Put(offset, w.Data());
}

std::string HeaderRecord::Text(size_t offset, size_t width) const {
  fido::ByteReader r(bytes_.data() + offset, bytes_.size() - offset);
  return r.ShortText(width);
}

void HeaderRecord::SetText(size_t offset, size_t width, std::string_view text) {
  const std::string kept = fido::CutTo(text, width);
  fido::ByteWriter w;
  w.U8(static_cast<uint8_t>(kept.size()));
  w.Bytes(kept);
  Put(offset, w.Data());
}

// Bytes that would fall behind the record's end are dropped.
void HeaderRecord::Put(size_t offset, const std::string& encoded) {
  for (size_t i = 0; i < encoded.size() && offset + i < bytes_.size(); ++i) {
    bytes_[offset + i] = static_cast<uint8_t>(encoded[i]);
  }
}

std::string EncodeFastRecord(std::string_view toName, uint16_t area, int32_t number) {
  uint32_t crc = fido::kCrc32Init;
  // Upper-casing first gives `Sysop` and `SYSOP` the same value; the CRC is stored without its
  // final inversion.
  for (char c : fido::UpperText(toName)) crc = fido::Crc32Update(static_cast<uint8_t>(c), crc);
  fido::ByteWriter w;
  w.U32(crc);
  w.U16(area);
  w.U16(static_cast<uint16_t>(number));
  return w.Take();
}

int64_t LastReadOffset(int64_t user, uint16_t recordSize, int32_t area) {
  // Areas count from 1. With groups of 16, area 17 gives 17 + 16 / 16 = word 18, which is byte 36
  // for two-byte words.
  const int64_t word = area + (area - 1) / kLastReadGroup;
  return user * recordSize + static_cast<int64_t>(kLastReadWordSize) * word;
}

}  // namespace msgbase::ezycom
