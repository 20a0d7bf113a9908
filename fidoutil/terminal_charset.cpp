#include "fidoutil/terminal_charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "fidoutil/cp437.h"
#include "fidoutil/text.h"

namespace fido {
namespace {

// Whether the locale variable in force names a UTF-8 codeset ("de_DE.UTF-8", "C.utf8"): for a
// locale the system does not have, as a terminal reached over ssh often asks for.
bool LocaleNameIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string text = UpperText(value);
    return text.find("UTF-8") != std::string::npos || text.find("UTF8") != std::string::npos;
  }
  return false;
}

}  // namespace

TerminalCharset TerminalCharset::FromLocale() {
  // The program's own character classes stay those of "C" (the texts are code page 437, whatever
  // the user's locale would make of their bytes): the locale is read, then put back.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  const bool known = std::setlocale(LC_CTYPE, "") != nullptr;
  const bool utf8 = known ? std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 : LocaleNameIsUtf8();
  std::setlocale(LC_CTYPE, previous.c_str());
  return TerminalCharset(utf8);
}

std::string TerminalCharset::Shown(std::string_view cp437Text) const {
  return utf8_ ? Cp437ToUtf8(cp437Text) : std::string(cp437Text);
}

std::string TerminalCharset::Stored(std::string_view typed, size_t& replaced) const {
  return utf8_ ? Utf8ToCp437(typed, replaced) : std::string(typed);
}

}  // namespace fido
