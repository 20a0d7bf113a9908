/*
 * Converts between a packed date and time and its four stored bytes. Reading tests the range of
 * each word to find out which one is the date.
 */
#include "msgbase/fido/date_stamp.h"

#include "fidoutil/byte_codec.h"

namespace msgbase {

namespace {

// The year bits are not tested, nor the length of the month: 31 February passes.
bool IsDateWord(uint16_t word) {
  const int day = word & 0x1F;
  const int month = word >> 5 & 0x0F;
  return day >= 1 && month >= 1 && month <= 12;
}

bool IsTimeWord(uint16_t word) {
  const int halfSeconds = word & 0x1F;
  const int minutes = word >> 5 & 0x3F;
  const int hours = word >> 11;
  return halfSeconds <= 29 && minutes <= 59 && hours <= 23;
}

fido::PackedDateTime Packed(uint16_t date, uint16_t time) {
  // Widened before the shift, so that the date is not shifted as a promoted int.
  return fido::PackedDateTime{date} << 16 | time;
}

}  // namespace

std::string EncodeDateStamp(fido::PackedDateTime packed) {
  fido::ByteWriter w;
  w.U16(static_cast<uint16_t>(packed >> 16));
  w.U16(static_cast<uint16_t>(packed));
  return w.Take();
}

bool DecodeDateStamp(std::string_view bytes, fido::PackedDateTime& packed) {
  if (bytes.size() < kDateStampSize) return false;
  fido::ByteReader r(bytes);
  const uint16_t first = r.U16();
  const uint16_t second = r.U16();
  // Date first must be tried first, because some pairs are valid both ways.
  if (IsDateWord(first) && IsTimeWord(second)) {
    packed = Packed(first, second);
  } else if (IsDateWord(second) && IsTimeWord(first)) {
    packed = Packed(second, first);
  } else {
    return false;
  }
  return true;
}

}  // namespace msgbase
