// Code page 437, the character set of every text the system stores, shown as UTF-8.
#pragma once

#include <string>

namespace fido {

// Appends the UTF-8 form of one code page 437 byte (bytes below 80h are ASCII and stay as they are).
void AppendCp437AsUtf8(std::string& out, unsigned char c);

}  // namespace fido
