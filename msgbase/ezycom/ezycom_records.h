// The records of an Ezycom area, encoded and decoded field by field (layouts in ezycom_format.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fidoutil/address.h"
#include "msgbase/ezycom/ezycom_format.h"

namespace msgbase::ezycom {

// One header record as it lies in the file. Fields are read and changed in place, so the bytes
// this backend does not know (behind a short name, the unused byte) stay as the file had them.
class HeaderRecord {
 public:
  HeaderRecord() { Clear(); }

  void Clear() { bytes_.fill(0); }
  // The record's bytes, for reading and writing it whole.
  uint8_t* Data() { return bytes_.data(); }
  const uint8_t* Data() const { return bytes_.data(); }

  uint8_t U8(size_t offset) const { return bytes_[offset]; }
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;
  void SetU8(size_t offset, uint8_t value) { bytes_[offset] = value; }
  void SetU16(size_t offset, uint16_t value);
  void SetU32(size_t offset, uint32_t value);

  void SetBit(size_t offset, uint8_t bit, bool on);

  fido::FidoAddress Address(size_t offset) const;
  void SetAddress(size_t offset, const fido::FidoAddress& address);

  // A length byte and up to `width` characters; the length byte is held to the width.
  std::string Text(size_t offset, size_t width) const;
  // Cuts the text to the width; the bytes behind a shorter text are left as they are.
  void SetText(size_t offset, size_t width, std::string_view text);

 private:
  void Put(size_t offset, const std::string& encoded);
  std::array<uint8_t, kHeaderRecordSize> bytes_;
};

// The msgfast.bbs record of a message written to `toName` in `area` under `number`.
std::string EncodeFastRecord(std::string_view toName, uint16_t area, int32_t number);

// Where a user's last-read word of an area lies in lastcomb.bbs.
int64_t LastReadOffset(int64_t user, uint16_t recordSize, int32_t area);

}  // namespace msgbase::ezycom
