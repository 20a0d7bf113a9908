// JSON string literals for the system's texts, which are code page 437 bytes: the JSON output of
// the tools.
#pragma once

#include <string>

namespace fido {

// The text as a quoted JSON string in UTF-8: bytes 80h-FFh become the characters they show in
// code page 437, control characters and quotes are escaped.
std::string JsonString(const std::string& cp437Text);

}  // namespace fido
