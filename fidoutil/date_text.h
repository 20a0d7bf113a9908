// Dates and times as texts: the message date text (MM-DD-YY) and time text (HH:MM), date masks,
// month names, and the short texts of the current date and time.
#pragma once

#include <string>
#include <string_view>

#include "fidoutil/date_time.h"

namespace fido {

// MM-DD-YY of the unpacked value (8 characters, the year's last two digits).
std::string PackedToDateText(PackedDateTime packed);
// HH:MM:SS (8 characters); the message time text is its first 5 characters.
std::string PackedToTimeText(PackedDateTime packed);

// The mask with its first "DD", "YY" (or "YYYY"), "MM", "HH", "SS", "II" (minutes) and "NNN"
// (month name) replaced by the values; letters match in either case and the result has the
// mask's length. Hours are filled with a blank, not "0" (" 9:05" for HH:II).
std::string FormatDateMask(const DateTimeRec& t, std::string_view mask);

// "Jan" .. "Dec" for 1 to 12, "???" for any other number.
std::string MonthAbbrev(int month);

// Reads a message date text and time text back: characters 1-2, 4-5 and 7-8 of the date are month,
// day and two-digit year (YearFromTwoDigits), characters 1-2 and 4-5 of the time are hour and
// minute, each through TextToNumber; seconds are 0. Short texts read as if blank-filled.
DateTimeRec MessageTextsToDateTime(std::string_view dateText, std::string_view timeText);

// ISO 8601 without a zone: "2024-01-15T12:34:56".
std::string IsoDateTime(const DateTimeRec& t);

// The current date as MM/DD/YY and the current time as HH:MM (24-hour clock), leading zeros kept.
std::string ShortDateText();
std::string ShortTimeText();

}  // namespace fido
