// Words of configuration values and header texts, and tag matching.
#pragma once

#include <string>
#include <string_view>

namespace fido {

// The n-th word (from 1) of the text, the separators being ";", tab and blank; empty when there
// are fewer than n words. A word that follows a ";" comes back with the ";" in front of it (in
// "A;B" word 2 is ";B"), so a caller can tell a semicolon-marked word from a blank-separated one.
std::string WordAt(std::string_view text, int n);

// Takes the first word: the characters before the first blank. What follows that blank, with
// blanks removed at both ends, stays in `text`. A text without a blank is one whole word and
// leaves nothing.
std::string NextWord(std::string& text);

// Matches a subject against a pattern, position by position up to the shorter length: a "*" in the
// pattern matches the rest, "?" any one character, other characters must be equal ignoring ASCII
// case; reaching the shorter length without a "*" matches only when both lengths are equal. So
// "A*" matches "ABC" but not "A", and "*" matches every non-empty text.
bool MatchPattern(std::string_view subject, std::string_view pattern);

}  // namespace fido
