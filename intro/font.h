// What the show shows: the 36 glyphs, the title and the scroller text, stored as glyph codes.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

inline constexpr int kGlyphCount = 36;
inline constexpr int kGlyphRows = 15;
inline constexpr int kGlyphColumns = 14;  // bit 13 is the leftmost column
// A code past the last glyph names an empty cell of the sheet, which shows the background.
inline constexpr uint8_t kBlankCode = 36;
inline constexpr int kTitleLength = 18;
inline constexpr int kScrollerLines = 10;
inline constexpr int kScrollerLineLength = 20;

using Glyph = std::array<uint16_t, kGlyphRows>;

// Glyphs 0 … 25 are the letters A … Z, 26 … 35 the digits 0 … 9.
const std::array<Glyph, kGlyphCount>& Font();
const std::array<uint8_t, kTitleLength>& TitleCodes();
const std::array<std::array<uint8_t, kScrollerLineLength>, kScrollerLines>& ScrollerCodes();
// An odd flag indents its line by 8 pixels.
const std::array<uint8_t, kScrollerLines>& ScrollerFlags();

}  // namespace intro
