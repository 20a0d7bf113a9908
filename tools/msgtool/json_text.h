// JSON string literals for message texts, which are code page 437 bytes.
#pragma once

#include <string>

namespace msgtool {

// The text as a quoted JSON string in UTF-8: bytes 80h-FFh become the characters they show in
// code page 437, control characters and quotes are escaped.
std::string JsonString(const std::string& cp437Text);

}  // namespace msgtool
