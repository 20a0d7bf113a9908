/*
 * Builds JSON text from code page 437 bytes. The member methods open each member through Key,
 * append the value and return the object, so calls chain; texts and list elements go through
 * JsonString for quotes and escapes. The closing brace is added only when the text is read, so
 * members can still follow.
 */
#include "fidoutil/json_text.h"

#include <cstdio>

#include "fidoutil/cp437.h"

namespace fido {

std::string JsonString(const std::string& cp437Text) {
  std::string out = "\"";
  for (char ch : cp437Text) {
    // Where plain char is signed, byte E0h would be negative without this cast and be escaped as a
    // control character.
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

void JsonObject::Key(std::string_view key) {
  members_ += members_.empty() ? "{\"" : ",\"";
  members_ += key;
  members_ += "\":";
}

JsonObject& JsonObject::Number(std::string_view key, int64_t value) {
  Key(key);
  members_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::String(std::string_view key, const std::string& cp437Text) {
  Key(key);
  members_ += JsonString(cp437Text);
  return *this;
}

JsonObject& JsonObject::Strings(std::string_view key, const std::vector<std::string>& cp437Texts) {
  Key(key);
  members_ += '[';
  for (size_t i = 0; i < cp437Texts.size(); ++i) {
    if (i > 0) members_ += ',';
    members_ += JsonString(cp437Texts[i]);
  }
  members_ += ']';
  return *this;
}

}  // namespace fido
