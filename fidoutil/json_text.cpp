#include "fidoutil/json_text.h"

#include <cstdio>

#include "fidoutil/cp437.h"

namespace fido {

std::string JsonString(const std::string& cp437Text) {
  std::string out = "\"";
  for (char ch : cp437Text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      AppendCp437AsUtf8(out, c);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace fido
