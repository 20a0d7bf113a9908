// Code page 437, the character set of every text the system stores, and UTF-8, the character set
// of today's terminals and of JSON: one table, both ways.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fido {

// Appends the UTF-8 form of one code page 437 byte (bytes below 80h are ASCII and stay as they are).
void AppendCp437AsUtf8(std::string& out, unsigned char c);

// The text with each byte 80h-FFh as the UTF-8 character it shows in code page 437.
std::string Cp437ToUtf8(std::string_view cp437Text);

// A UTF-8 text in code page 437. A character the code page lacks, and each byte that is no part
// of a UTF-8 character, becomes '?' and adds one to `replaced`.
std::string Utf8ToCp437(std::string_view utf8Text, size_t& replaced);

}  // namespace fido
