/*
 * Moves text into and out of fixed-width record fields, cutting it where needed to leave room for
 * the NUL.
 */
#include "fidoutil/field_text.h"

#include <algorithm>

namespace fido {

std::string FieldToText(std::string_view field) {
  // Without a NUL, find returns npos and substr keeps the whole field.
  return std::string(field.substr(0, field.find('\0')));
}

void TextToField(std::string_view text, std::span<char> field) {
  if (field.empty()) return;
  size_t n = std::min(text.size(), field.size() - 1);
  std::copy_n(text.data(), n, field.data());
  field[n] = '\0';
}

}  // namespace fido
