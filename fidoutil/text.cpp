/*
 * Trims, pads, cuts and searches short texts, returning new strings and leaving the input alone.
 * StripBoth chains the two one-sided strips, and the padding functions that cut do so through
 * CutTo. Positions are one above the string_view index, which leaves 0 free for "not found".
 */
#include "fidoutil/text.h"

namespace fido {

// Plain range tests keep the result independent of the locale.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperText(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

std::string StripLeading(std::string_view text, char c) {
  size_t start = text.find_first_not_of(c);
  // A text that is empty or made only of `c` has no start; substr would throw on npos.
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string StripTrailing(std::string_view text, char c) {
  size_t last = text.find_last_not_of(c);
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string StripBoth(std::string_view text, char c) {
  return StripTrailing(StripLeading(text, c), c);
}

std::string CutTo(std::string_view text, size_t width) {
  return std::string(text.substr(0, width));
}

std::string PadLeft(std::string_view text, char fill, size_t width) {
  if (text.size() >= width) return CutTo(text, width);
  return std::string(width - text.size(), fill) + std::string(text);
}

std::string PadRight(std::string_view text, char fill, size_t width) {
  std::string result = CutTo(text, width);
  // Only ever appends, since CutTo has already limited the length to `width`.
  result.resize(width, fill);
  return result;
}

std::string PadSpaces(std::string_view text, size_t width) {
  std::string result(text);
  if (result.size() < width) result.resize(width, ' ');
  return result;
}

std::string LeftOf(std::string_view text, size_t p) {
  // Without the test for 0, p - 1 would wrap to a huge width and return the whole text.
  if (p == 0 || p >= text.size()) return std::string();
  return CutTo(text, p - 1);
}

std::string RightOf(std::string_view text, size_t p) {
  if (p >= text.size()) return std::string();
  // Position p from 1 is also the index of the character after it: "ABC" with p = 1 gives "BC".
  return std::string(text.substr(p));
}

size_t LastCharPos(char c, std::string_view text) {
  size_t at = text.rfind(c);
  return at == std::string_view::npos ? 0 : at + 1;
}

size_t FirstCharPos(char c, std::string_view text) {
  size_t at = text.find(c);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace fido
