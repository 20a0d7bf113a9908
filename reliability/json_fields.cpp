/*
 * Finds single fields in one-line JSON text by searching for the quoted name, without parsing the
 * object. JsonText and JsonNumber both get the value's position from ValueStart, where the first
 * match counts, and read on from there.
 */
#include "reliability/json_fields.h"

#include <cstdlib>

namespace reliability {
namespace {

// Where the value of the field starts, or npos.
size_t ValueStart(const std::string& object, const std::string& field) {
  // The colon belongs to the key, so a blank before it means no match; JsonText also wants the
  // opening quote right after it.
  const std::string key = "\"" + field + "\":";
  const size_t at = object.find(key);
  return at == std::string::npos ? at : at + key.size();
}

// Covers codes up to 0xFFFF, the most that four hex digits give: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string JsonText(const std::string& object, const std::string& field) {
  size_t at = ValueStart(object, field);
  std::string text;
  if (at == std::string::npos || at >= object.size() || object[at] != '"') return text;
  for (++at; at < object.size() && object[at] != '"'; ++at) {
    if (object[at] != '\\' || at + 1 >= object.size()) {
      text += object[at];
      continue;
    }
    const char escaped = object[++at];
    switch (escaped) {
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      case 'u':
        AppendUtf8(text, static_cast<unsigned>(
                             std::strtoul(object.substr(at + 1, 4).c_str(), nullptr, 16)));
        // Lands on the last of the four digits; the loop's own increment then passes it.
        at += 4;
        break;
      default:
        text += escaped;
        break;  // \" \\ \/
    }
  }
  return text;
}

// A value that does not start with a number gives 0, not -1.
int64_t JsonNumber(const std::string& object, const std::string& field) {
  const size_t at = ValueStart(object, field);
  if (at == std::string::npos) return -1;
  return std::strtoll(object.c_str() + at, nullptr, 10);
}

}  // namespace reliability
