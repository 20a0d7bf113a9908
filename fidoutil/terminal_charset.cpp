#include "fidoutil/terminal_charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "fidoutil/cp437.h"

namespace fido {

TerminalCharset TerminalCharset::FromLocale() {
  // A locale the system does not have leaves "C", whose codeset is ASCII: bytes pass unchanged.
  std::setlocale(LC_CTYPE, "");
  return TerminalCharset(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
}

std::string TerminalCharset::Shown(std::string_view cp437Text) const {
  return utf8_ ? Cp437ToUtf8(cp437Text) : std::string(cp437Text);
}

std::string TerminalCharset::Stored(std::string_view typed, size_t& replaced) const {
  return utf8_ ? Utf8ToCp437(typed, replaced) : std::string(typed);
}

}  // namespace fido
