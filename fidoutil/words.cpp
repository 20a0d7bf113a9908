/*
 * Picks words out of a text and matches tags against patterns. WordAt leaves its text alone and
 * scans from the start on each call, while NextWord consumes the text, so repeated calls walk
 * through it.
 */
#include "fidoutil/words.h"

#include <algorithm>
#include <utility>

#include "fidoutil/text.h"

namespace fido {
namespace {

bool IsWordSeparator(char c) { return c == ';' || c == '\t' || c == ' '; }

}  // namespace

std::string WordAt(std::string_view text, int n) {
  size_t i = 0;
  int count = 0;
  while (true) {
    while (i < text.size() && IsWordSeparator(text[i])) ++i;
    // Also the way out for n below 1, which `count` never equals.
    if (i == text.size()) return std::string();
    size_t start = i;
    while (i < text.size() && !IsWordSeparator(text[i])) ++i;
    if (++count == n) {
      std::string word = (start > 0 && text[start - 1] == ';') ? ";" : "";
      return word.append(text.substr(start, i - start));
    }
  }
}

std::string NextWord(std::string& text) {
  size_t blank = text.find(' ');
  if (blank == std::string::npos) return std::exchange(text, std::string());
  std::string word = text.substr(0, blank);
  // StripBoth returns a new string before the assignment, so the view into `text` is no longer
  // needed when `text` changes.
  text = StripBoth(std::string_view(text).substr(blank + 1), ' ');
  return word;
}

bool MatchPattern(std::string_view subject, std::string_view pattern) {
  size_t shorter = std::min(subject.size(), pattern.size());
  for (size_t i = 0; i < shorter; ++i) {
    if (pattern[i] == '*') return true;
    if (pattern[i] != '?' && UpperChar(pattern[i]) != UpperChar(subject[i])) return false;
  }
  // Reached without a "*": for "A" against "A*" the star lies beyond the shorter length, and 1
  // against 2 gives false.
  return subject.size() == pattern.size();
}

}  // namespace fido
