/*
 * Checks both number readers, the formatting functions and the unchecked hexadecimal conversion.
 * The readers run over tables of texts that sit mostly at the edges: signs without digits, stray
 * blanks, and the first values outside the range.
 */
#include "fidoutil/number_text.h"

#include <gtest/gtest.h>

namespace fido {
namespace {

TEST(ParseNumberTest, SignsHexAndFailures) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Decimal and hexadecimal have different limits: "2147483648" fails as one above the largest
  // signed number, while "$FFFFFFFF" uses all 32 bits and only "$100000000" is too large. "1F"
  // fails because letters count as digits only after "$".
  const Case cases[] = {
      {"42", true, 42},
      {"  42", true, 42},
      {"+7", true, 7},
      {"-7", true, -7},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"42 ", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"4x", false, 0},
      {"1F", false, 0},
      {"$100000000", false, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at 99 so that a failure has to overwrite it with 0, not merely leave it alone.
    int32_t value = 99;
    EXPECT_EQ(ParseNumber(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(TextToNumberTest, DecimalTrimmedOrZero) {
  // "$10" gives 0 because this reader takes no hexadecimal, and "08" gives 8 because a leading
  // zero does not mean octal.
  const std::pair<const char*, int32_t> cases[] = {
      {" 42 ", 42}, {"4 2", 0}, {"", 0}, {"-7", -7}, {"+7", 7}, {"abc", 0}, {"$10", 0}, {"08", 8},
  };
  for (auto [text, value] : cases) EXPECT_EQ(TextToNumber(text), value) << '"' << text << '"';
}

TEST(NumberFormsTest, DecimalZeroFilledAndHex) {
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-123), "-123");
  EXPECT_EQ(ZeroPad(7, 3), "007");
  EXPECT_EQ(ZeroPad(1234, 3), "1234");
  // The sign counts towards the width, which leaves room for one zero.
  EXPECT_EQ(ZeroPad(-5, 3), "-05");
  EXPECT_EQ(ZeroPad(0, 0), "0");
  EXPECT_EQ(HexText8(0x1A2B), "00001a2b");
  EXPECT_EQ(HexText8(0xFFFFFFFF), "ffffffff");
  EXPECT_EQ(HexText8(0), "00000000");
}

TEST(NumberFormsTest, CountedTakesThePluralUnlessOne) {
  EXPECT_EQ(Counted(1, "file"), "1 file");
  EXPECT_EQ(Counted(0, "problem"), "0 problems");
  EXPECT_EQ(Counted(2, "byte"), "2 bytes");
  // Only exactly 1 takes the singular, so -1 has the plural.
  EXPECT_EQ(Counted(-1, "day"), "-1 days");
}

TEST(HexValueTest, DigitsIgnoreCaseAndNonDigitsCountMinusOne) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"1a2b3c4d", 0x1A2B3C4D},
      {"1A2B3C4D", 0x1A2B3C4D},
      {"", 0},
      {"ffffffff", 0xFFFFFFFF},
      {"123456789", 0x23456789},          // wraps: the first digit is shifted out
      {"1a ", 0x1A * 16 - 1},             // a trailing blank spoils the value
      {"g", 0xFFFFFFFF},                  // -1 on its own
      {"1g2", ((1u << 4) - 1) * 16 + 2},  // the -1 borrows from the digit before it
  };
  for (auto [text, value] : cases) EXPECT_EQ(HexValue(text), value) << '"' << text << '"';
}

}  // namespace
}  // namespace fido
