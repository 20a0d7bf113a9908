/*
 * Converts between numbers and their text forms. ParseNumber and TextToNumber share one strict
 * reader and differ in the blanks they strip, in whether "$" is allowed and in how a failure
 * shows: as false, or just as 0. HexValue stands apart and checks nothing, though it uses the same
 * digit lookup.
 */
#include "fidoutil/number_text.h"

#include <limits>

#include "fidoutil/text.h"

namespace fido {
namespace {

int HexDigit(char c) {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  size_t at = kDigits.find(UpperChar(c));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// An optional sign, then digits to the end of the text; hexadecimal after a "$" when allowed.
// Hexadecimal may use all 32 bits ("$FFFFFFFF" is -1); decimal must fit a signed 32-bit number.
bool ReadSignedNumber(std::string_view text, bool allowHex, int32_t& value) {
  // Set first, so every failing return leaves 0; TextToNumber ignores the result and relies on
  // this.
  value = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  bool hex = allowHex && !text.empty() && text[0] == '$';
  if (hex) text.remove_prefix(1);
  if (text.empty()) return false;
  const int base = hex ? 16 : 10;
  // A minus sign adds 1 to the decimal limit, so 2147483648 passes only as -2147483648.
  const int64_t limit =
      hex ? int64_t{0xFFFFFFFF} : int64_t{std::numeric_limits<int32_t>::max()} + negative;
  int64_t magnitude = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return false;
    magnitude = magnitude * base + digit;
    // Checked after each digit: the magnitude stays within 32 bits before the next multiplication,
    // so no length of text can overflow the 64-bit value.
    if (magnitude > limit) return false;
  }
  if (hex) magnitude = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

bool ParseNumber(std::string_view text, int32_t& value) {
  size_t start = text.find_first_not_of(' ');
  return ReadSignedNumber(start == std::string_view::npos ? std::string_view() : text.substr(start),
                          true, value);
}

int32_t TextToNumber(std::string_view text) {
  int32_t value;
  ReadSignedNumber(StripBoth(text, ' '), false, value);
  return value;
}

std::string NumberText(int64_t number) { return std::to_string(number); }

std::string Counted(int64_t count, std::string_view noun) {
  return NumberText(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string ZeroPad(int64_t number, size_t width) {
  // Negated as unsigned, because the smallest int64_t has no positive counterpart and a signed
  // negation would overflow.
  std::string digits = std::to_string(number < 0 ? -static_cast<uint64_t>(number) : number);
  std::string sign = number < 0 ? "-" : "";
  size_t used = sign.size() + digits.size();
  return sign + std::string(used < width ? width - used : 0, '0') + digits;
}

std::string HexText8(uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

uint32_t HexValue(std::string_view text) {
  uint32_t value = 0;
  // A non-digit adds FFFFFFFFh, which subtracts 1: "1g2" goes 1, Fh, F2h.
  for (char c : text) value = (value << 4) + static_cast<uint32_t>(HexDigit(c));
  return value;
}

}  // namespace fido
