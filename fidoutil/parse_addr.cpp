// The two address parsers: ParseAddr fills what the text gives over the caller's defaults;
// ParseAddrChecked trims, ignores a domain and reports whether the address was readable.
#include <cstdint>

#include "fidoutil/address.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"

namespace fido {
namespace {

// Splits `rest` at the first `mark`: the part before it goes to `before`, `rest` keeps the part
// after it. False (nothing changed) when the mark is absent.
bool SplitAtFirst(std::string_view& rest, char mark, std::string_view& before) {
  size_t at = rest.find(mark);
  if (at == std::string_view::npos) return false;
  before = rest.substr(0, at);
  rest.remove_prefix(at + 1);
  return true;
}

// The configuration and ticket addresses are meant to be valid; a part outside 0..32767 is
// rejected as 0 rather than wrapped into some other system's address.
bool ConvertPart(std::string_view text, uint16_t& part) {
  int32_t value;
  bool ok = ParseNumber(text, value) && value >= 0 && value <= 32767;
  part = ok ? static_cast<uint16_t>(value) : 0;
  return ok;
}

// Numbers of the message base keep their low 16 bits.
bool ConvertWrapping(std::string_view text, uint16_t& part) {
  int32_t value;
  bool ok = ParseNumber(StripBoth(text, ' '), value);
  part = static_cast<uint16_t>(value);
  return ok;
}

}  // namespace

bool ParseAddr(std::string_view text, FidoAddress& address) {
  bool ok = true;
  std::string_view rest = text;
  std::string_view part;
  if (SplitAtFirst(rest, ':', part)) ok &= ConvertPart(part, address.zone);
  if (SplitAtFirst(rest, '/', part)) ok &= ConvertPart(part, address.net);
  size_t dot = rest.find('.');
  if (dot != std::string_view::npos) {
    ok &= ConvertPart(rest.substr(dot + 1), address.point);
    rest = rest.substr(0, dot);
  } else {
    address.point = 0;
  }
  ok &= ConvertPart(rest, address.node);
  return ok;
}

bool ParseAddrChecked(std::string_view text, const FidoAddress& defaults, FidoAddress& address) {
  std::string cleaned = StripBoth(UpperText(text), ' ');
  std::string_view rest = cleaned;
  rest = rest.substr(0, rest.find('@'));
  bool ok = true;
  std::string_view part;
  address = defaults;
  if (SplitAtFirst(rest, ':', part)) ok &= ConvertWrapping(part, address.zone);
  if (SplitAtFirst(rest, '/', part)) ok &= ConvertWrapping(part, address.net);
  address.point = 0;
  size_t dot = rest.find('.');
  if (dot != std::string_view::npos) {
    ConvertWrapping(rest.substr(dot + 1), address.point);
    rest = rest.substr(0, dot);
  }
  std::string node = StripBoth(rest, ' ');
  if (!node.empty()) ok &= ConvertWrapping(node, address.node);
  return ok;
}

}  // namespace fido
