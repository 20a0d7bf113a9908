// The character set of the user's terminal: texts are shown in it and typed in it. Code page 437
// texts are shown as they are, unless the locale's character set is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fido {

class TerminalCharset {
 public:
  // The character set the environment's locale names (LC_ALL, LC_CTYPE, LANG): UTF-8 when its
  // codeset is UTF-8, or, for a locale the system does not have, when its name says UTF-8. The
  // program's own locale is left as it was.
  static TerminalCharset FromLocale();

  explicit TerminalCharset(bool utf8) : utf8_(utf8) {}

  bool IsUtf8() const { return utf8_; }
  // A code page 437 text as the terminal shows it.
  std::string Shown(std::string_view cp437Text) const;
  // A text the user typed, in code page 437; each character the code page lacks becomes '?' and
  // adds one to `replaced`.
  std::string Stored(std::string_view typed, size_t& replaced) const;

 private:
  bool utf8_;
};

}  // namespace fido
