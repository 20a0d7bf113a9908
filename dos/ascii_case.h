// Case as DOS folds it: the ASCII letters only; code page 437 bytes above 127 stay as they are.
#pragma once

#include <string>

namespace dos {

inline char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperCased(std::string text) {
  for (char& c : text) c = UpperAscii(c);
  return text;
}

inline bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace dos
