// Text helpers: case, trimming, padding and cutting. Texts are std::string of 8-bit characters;
// positions count from 1 as the system's texts always did. Only ASCII letters change case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fido {

// A-Z to a-z; every other character (accented letters included) unchanged.
char LowerChar(char c);
char UpperChar(char c);
// a-z to A-Z; other characters unchanged.
std::string UpperText(std::string_view text);

// The text without the run of `c` at its start, at its end, or at both.
std::string StripLeading(std::string_view text, char c = ' ');
std::string StripTrailing(std::string_view text, char c = ' ');
std::string StripBoth(std::string_view text, char c = ' ');

// The first `width` characters of the text (all of it when shorter). Every place where a field has
// a width cuts the text through this.
std::string CutTo(std::string_view text, size_t width);

// Shorter than the width: `fill` in front up to the width; otherwise the first width characters.
std::string PadLeft(std::string_view text, char fill, size_t width);
// Longer than the width: the first width characters; shorter: `fill` appended up to the width.
std::string PadRight(std::string_view text, char fill, size_t width);
// Blanks appended until the text is at least `width` long; a longer text is not cut.
std::string PadSpaces(std::string_view text, size_t width);

// The characters before position p when p is less than the text's length; otherwise (p is 0, the
// position of the last character, or beyond) the empty text. So a text whose only blank is its
// last character has nothing left of that blank.
std::string LeftOf(std::string_view text, size_t p);
// The characters after position p; p = 0 gives the whole text.
std::string RightOf(std::string_view text, size_t p);

// Position (from 1) of the last occurrence of c in the text; 0 when it does not occur.
size_t LastCharPos(char c, std::string_view text);
// Position (from 1) of the first occurrence of c in the text; 0 when it does not occur.
size_t FirstCharPos(char c, std::string_view text);

}  // namespace fido
