// NUL-terminated text fields of fixed width inside binary records.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace fido {

// The bytes of the field up to, not including, the first NUL; all of them when there is none.
std::string FieldToText(std::string_view field);

// Writes the first field.size()-1 characters of the text (all when shorter) and one NUL behind
// them. The bytes after that NUL are left as they were: callers that want zeros there clear the
// whole record first. An empty field is left alone.
void TextToField(std::string_view text, std::span<char> field);

}  // namespace fido
