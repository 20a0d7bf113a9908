// The two packed stamps of a stored message header (date written, date arrived): a DOS date word
// and a DOS time word each. Written date word first, the order the readers in use read; read in
// either order, since earlier versions of this system wrote the time word first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fidoutil/date_time.h"

namespace msgbase {

constexpr size_t kDateStampSize = 4;

// The four bytes of a stamp: the date word, then the time word, each little-endian.
std::string EncodeDateStamp(fido::PackedDateTime packed);

// The stamp in the first four bytes: date word first or, when that gives no valid date and time,
// time word first. Words valid both ways read date first; the time-first stamps this system wrote
// hold no seconds, and a time word without seconds is no date (its day is 0). False, with
// `packed` unchanged, for an empty stamp (all zero), fewer than four bytes, or words that are a
// valid date and time in neither order.
bool DecodeDateStamp(std::string_view bytes, fido::PackedDateTime& packed);

}  // namespace msgbase
