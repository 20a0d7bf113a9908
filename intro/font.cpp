/*
 * Builds the glyph bitmaps and the coded texts at compile time and hands them out as references to
 * constants. The drawings in kArt are doubled into 14-bit row masks, while the title and scroller
 * strings become glyph codes through CodeOf. Both sides share one numbering, so the order of the
 * drawings and the arithmetic in CodeOf must change together.
 */
#include "intro/font.h"

#include <string_view>

namespace intro {
namespace {

// Each glyph is drawn on a 5 × 7 grid and doubled in both directions, two columns in from the
// left of its 14 × 15 cell.
constexpr int kArtRows = 7;
// Doubled, the art is 10 columns wide; with two empty columns in front, two of the 14 remain empty
// on the right.
constexpr int kArtColumns = 5;

// The position in this table is the glyph code: letters from 0, then digits from 26. A '#' is a
// lit dot, and any other character leaves the dot dark.
constexpr std::string_view kArt[kGlyphCount][kArtRows] = {
    {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // A
    {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "},  // B
    {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"},  // C
    {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "},  // D
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"},  // E
    {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "},  // F
    {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"},  // G
    {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},  // H
    {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"},  // I
    {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "},  // J
    {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"},  // K
    {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"},  // L
    {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"},  // M
    {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"},  // N
    {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // O
    {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "},  // P
    {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"},  // Q
    {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"},  // R
    {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "},  // S
    {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "},  // T
    {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},  // U
    {"#   #", "#   #", "#   #", "#   #", " # # ", " # # ", "  #  "},  // V
    {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"},  // W
    {"#   #", " # # ", "  #  ", "  #  ", "  #  ", " # # ", "#   #"},  // X
    {"#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "},  // Y
    {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"},  // Z
    {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},  // 0
    {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},  // 1
    {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},  // 2
    {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "},  // 3
    {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "},  // 4
    {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},  // 5
    {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "},  // 6
    {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "},  // 7
    {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},  // 8
    {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "},  // 9
};

// Turns each art row into one mask and stores it twice, so art row 6 fills rows 12 and 13. Row 14
// is never written and stays blank from the zero initialisation, which leaves a gap below the
// glyph.
constexpr Glyph Doubled(const std::string_view (&art)[kArtRows]) {
  Glyph g{};
  for (int r = 0; r < kArtRows; ++r) {
    uint16_t mask = 0;
    for (int c = 0; c < kArtColumns; ++c) {
      if (art[r][c] != '#') continue;
      const int column = 2 + 2 * c;  // leftmost column is bit 13
      // Two adjacent bits make the doubled dot. For c = 0 the column is 2 and the shift 10,
      // setting bits 11 and 10; for c = 4 the column is 10 and the shift 2, setting bits 3 and 2.
      // The row " ### " thus becomes 0x3F0.
      mask |= static_cast<uint16_t>((3u << (kGlyphColumns - 2 - column)));
    }
    g[2 * r] = mask;
    g[2 * r + 1] = mask;
  }
  return g;
}

constexpr std::array<Glyph, kGlyphCount> BuildFont() {
  std::array<Glyph, kGlyphCount> font{};
  for (int i = 0; i < kGlyphCount; ++i) font[i] = Doubled(kArt[i]);
  return font;
}

// '0' gives 26 and '9' gives 35. Everything else, such as a space, a lower-case letter or
// punctuation, becomes the blank code, so texts have to be in capitals to show.
constexpr uint8_t CodeOf(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(26 + c - '0');
  return kBlankCode;
}

template <size_t N>
constexpr std::array<uint8_t, N> Codes(std::string_view text) {
  std::array<uint8_t, N> codes{};
  // A text shorter than N is padded with blanks at the end, and one longer than N is cut off.
  for (size_t i = 0; i < N; ++i) codes[i] = i < text.size() ? CodeOf(text[i]) : kBlankCode;
  return codes;
}

constexpr std::array<Glyph, kGlyphCount> kFont = BuildFont();
// The text has exactly kTitleLength characters, so nothing is padded or cut.
constexpr std::array<uint8_t, kTitleLength> kTitle = Codes<kTitleLength>("PELK AND MIRT 2026");

// A line may have at most kScrollerLineLength characters, because Spare subtracts without a sign
// and would wrap to a huge number for a longer one. "TICKETS IN FILES OUT" uses all 20. The array
// order is the order of the lines handed out.
constexpr std::string_view kScrollerText[kScrollerLines] = {
    "WELCOME TO PELK",      "TICKETS IN FILES OUT", "EVERY FILE ARRIVES",   "IN ITS OWN AREA",
    "MIRT ANSWERS ALL",     "AREA REQUESTS",        "JAM HUDSON SQUISH",    "EZYCOM AND MSG BASES",
    "GREETINGS TO SYSOPS",  "KEEP THE NODES UP",
};

// Lines are centred: whole blank cells in front, and the indent flag for a half cell.
constexpr size_t Spare(std::string_view line) { return kScrollerLineLength - line.size(); }

// Centres each line in its 20 cells. "WELCOME TO PELK" has 15 characters, so 5 cells are spare: 2
// go in front and 3 stay behind, and the odd cell is evened out by the flag from BuildFlags.
constexpr std::array<std::array<uint8_t, kScrollerLineLength>, kScrollerLines> BuildScroller() {
  std::array<std::array<uint8_t, kScrollerLineLength>, kScrollerLines> lines{};
  for (int i = 0; i < kScrollerLines; ++i) {
    const std::string_view line = kScrollerText[i];
    const size_t lead = Spare(line) / 2;
    // The zero initialisation is not enough here, since code 0 is the letter A; without the fill,
    // the cells around the text would show it.
    lines[i].fill(kBlankCode);
    for (size_t c = 0; c < line.size(); ++c) lines[i][lead + c] = CodeOf(line[c]);
  }
  return lines;
}

// The remainder that the halving in BuildScroller drops. A line of 17 characters has 3 spare
// cells, giving a lead of 1 and a flag of 1; one of 18 has 2, giving a lead of 1 and a flag of 0.
constexpr std::array<uint8_t, kScrollerLines> BuildFlags() {
  std::array<uint8_t, kScrollerLines> flags{};
  for (int i = 0; i < kScrollerLines; ++i) flags[i] = static_cast<uint8_t>(Spare(kScrollerText[i]) % 2);
  return flags;
}

constexpr auto kScroller = BuildScroller();
constexpr auto kFlags = BuildFlags();

}  // namespace

// The references point at constants with static storage, so callers may keep them for the whole
// run.
const std::array<Glyph, kGlyphCount>& Font() { return kFont; }
const std::array<uint8_t, kTitleLength>& TitleCodes() { return kTitle; }
const std::array<std::array<uint8_t, kScrollerLineLength>, kScrollerLines>& ScrollerCodes() {
  return kScroller;
}
const std::array<uint8_t, kScrollerLines>& ScrollerFlags() { return kFlags; }

}  // namespace intro
