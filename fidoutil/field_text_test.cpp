/*
 * Checks both directions of the field conversion, including the bytes that must stay untouched.
 */
#include "fidoutil/field_text.h"

#include <gtest/gtest.h>

namespace fido {
namespace {

TEST(TextToFieldTest, WritesAtMostWidthLessOneAndOneNul) {
  struct Case {
    const char* text;
    // Built with an explicit length, since a plain literal would end at its first NUL and hide the
    // bytes behind it.
    std::string expected;  // the 3-byte field, which starts as "xyz"
  };
  const Case cases[] = {
      {"ABC", std::string("AB\0", 3)},
      {"AB", std::string("AB\0", 3)},
      {"A", std::string("A\0z", 3)},  // the bytes after the NUL are left alone
      {"", std::string("\0yz", 3)},
  };
  for (const Case& c : cases) {
    char field[3] = {'x', 'y', 'z'};
    TextToField(c.text, field);
    EXPECT_EQ(std::string(field, 3), c.expected) << c.text;
  }
  // The span is empty but lies over a real byte, so a stray NUL would show as a changed 'q'.
  char none[1] = {'q'};
  TextToField("abc", std::span<char>(none, 0));
  EXPECT_EQ(none[0], 'q');
}

TEST(FieldToTextTest, UpToTheFirstNulOrAll) {
  EXPECT_EQ(FieldToText(std::string_view("AB\0CD", 5)), "AB");
  EXPECT_EQ(FieldToText(std::string_view("ABCDE", 5)), "ABCDE");
  EXPECT_EQ(FieldToText(std::string_view("\0BCDE", 5)), "");
  EXPECT_EQ(FieldToText(std::string_view()), "");
}

}  // namespace
}  // namespace fido
