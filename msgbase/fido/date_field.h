// The 20-byte date field of a stored message header: written as "DD Mon YY  HH:MM:SS" and a NUL,
// read in the forms other programs write.
#pragma once

#include <string>

namespace msgbase {

// The month of a three-letter English abbreviation, any case; 0 for any other text.
int MonthNumber(const std::string& abbrev);

// Bytes 0-10 of the field for a message date text "MM-DD-YY": "DD Mon YY" and two blanks ("???"
// for a month that is not 1 to 12).
std::string DateFieldDatePart(const std::string& date);
// Bytes 11-18 for a message time text "HH:MM": "HH:MM:00".
std::string DateFieldTimePart(const std::string& time);

// Reads a date field (the bytes before its NUL) into a message date text "MM-DD-YY" and time text
// "HH:MM". Recognised forms: "DD Mon YY  HH:MM:SS", "DD Mon YY HH:MM:SS", "Www DD Mon YY HH:MM" and
// "DD-MM-YYYY HH:MM"; a blank inside a number reads as 0. False, with the texts unchanged, for a
// field in no known form or with a month, day, year, hour or minute that is not a number.
bool ParseDateField(const std::string& field, std::string& date, std::string& time);

}  // namespace msgbase
