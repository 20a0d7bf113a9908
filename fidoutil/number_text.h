// Numbers in text: decimal, hexadecimal and zero-filled forms, and the two ways of reading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fido {

// The conversion of addresses and configuration numbers: leading blanks are skipped, then an
// optional "+" or "-", then decimal digits, or "$" and hexadecimal digits. Anything else, an empty
// text, trailing characters or a number outside 32 bits fails: false, and `value` is 0.
bool ParseNumber(std::string_view text, int32_t& value);

// Blanks removed at both ends, the rest read as a decimal number with an optional sign; a text
// that is not a number in full (empty, letters, embedded blanks, out of range) gives 0.
int32_t TextToNumber(std::string_view text);

// Decimal text without fill, a leading "-" for negatives.
std::string NumberText(int64_t number);

// Decimal text with "0" in front until it is at least `width` long ("007"); a negative number
// keeps its "-" in front of the zeros.
std::string ZeroPad(int64_t number, size_t width);

// The count and the noun, the noun with "s" unless the count is 1: "1 file", "0 files", "2 files".
std::string Counted(int64_t count, std::string_view noun);

// Exactly 8 lower-case hexadecimal digits, leading zeros included.
std::string HexText8(uint32_t value);

// Each character, upper-cased, is its position in "0123456789ABCDEF" (a non-digit counts as -1);
// the value is shifted 4 bits left and the digit added, wrapping in 32 bits. So "1a2b" and "1A2B"
// agree, and any non-digit (a trailing blank too) makes the value wrong on purpose: a CRC text
// with one then fails its check.
uint32_t HexValue(std::string_view text);

}  // namespace fido
