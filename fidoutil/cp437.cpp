#include "fidoutil/cp437.h"

#include <cstdint>

namespace fido {
namespace {

// The characters of bytes 80h-FFh.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char kReplacement = '?';

// The code page 437 byte that shows `code`; false when the code page has none. The bytes below
// 20h stay the texts' control characters, never the pictures DOS drew for them.
bool Cp437Byte(uint32_t code, char& byte) {
  if (code < 0x80) {
    byte = static_cast<char>(code);
    return true;
  }
  for (unsigned i = 0; i < 128; ++i) {
    if (kCp437High[i] == code) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

// Reads the UTF-8 character at `at` and moves past it; false (moved past one byte) when the bytes
// there are no well-formed character: a stray continuation byte, a cut or overlong sequence, a
// surrogate.
bool NextCodePoint(std::string_view text, size_t& at, uint32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  size_t more = 0;
  uint32_t least = 0;
  if (lead < 0x80) {
    code = lead;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    more = 1, least = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, least = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, least = 0x10000, code = lead & 0x07;
  } else {
    return false;
  }
  if (at + more > text.size()) return false;
  for (size_t i = 0; i < more; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    code = code << 6 | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  at += more;
  return true;
}

}  // namespace

void AppendCp437AsUtf8(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  const uint16_t code = kCp437High[c - 0x80];
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

std::string Cp437ToUtf8(std::string_view cp437Text) {
  std::string out;
  out.reserve(cp437Text.size());
  for (char c : cp437Text) AppendCp437AsUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::string Utf8ToCp437(std::string_view utf8Text, size_t& replaced) {
  std::string out;
  out.reserve(utf8Text.size());
  for (size_t at = 0; at < utf8Text.size();) {
    uint32_t code = 0;
    char byte = kReplacement;
    if (!NextCodePoint(utf8Text, at, code) || !Cp437Byte(code, byte)) ++replaced;
    out += byte;
  }
  return out;
}

}  // namespace fido
