#include "fidoutil/cp437.h"

#include <gtest/gtest.h>

namespace fido {
namespace {

TEST(Cp437, EveryByteGoesToUtf8AndBack) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string utf8 = Cp437ToUtf8(all);
  EXPECT_EQ(utf8.substr(0, 128), all.substr(0, 128));
  EXPECT_EQ(Cp437ToUtf8("1.2\xE0 \xC4\xB3"), "1.2\xCE\xB1 \xE2\x94\x80\xE2\x94\x82");
  size_t replaced = 0;
  EXPECT_EQ(Utf8ToCp437(utf8, replaced), all);
  EXPECT_EQ(replaced, 0u);
}

TEST(Cp437, CharactersTheCodePageLacksAndBrokenUtf8BecomeQuestionMarks) {
  const struct {
    const char* utf8;
    const char* cp437;
    size_t replaced;
  } cases[] = {
      {"J\xC3\xB6rg \xC3\x9F", "J\x94rg \xE1", 0},
      {"5 \xE2\x82\xAC", "5 ?", 1},                       // the euro sign came after code page 437
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??", 2},              // two characters, not six bytes
      {"\xF0\x9F\x98\x80!", "?!", 1},                     // four bytes
      {"\xE2\x98\xBA", "?", 1},                           // DOS's picture of 01h stays no character
      {"ab\xC3", "ab?", 1},                               // cut at the end
      {"\xC3(", "?(", 1},                                 // a lead byte without its continuation
      {"\xC0\xAF", "??", 2},                              // overlong "/"
      {"\xED\xA0\x80", "???", 3},                         // a surrogate
      {"\x96x", "?x", 1},                                 // a code page 437 byte is no UTF-8
  };
  for (const auto& c : cases) {
    size_t replaced = 0;
    EXPECT_EQ(Utf8ToCp437(c.utf8, replaced), c.cp437) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
}

}  // namespace
}  // namespace fido
