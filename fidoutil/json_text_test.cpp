#include "fidoutil/json_text.h"

#include <gtest/gtest.h>

namespace fido {
namespace {

TEST(JsonString, EscapesAndShowsCodePage437) {
  EXPECT_EQ(JsonString("PELK ver. 1.2\xE0"), "\"PELK ver. 1.2\xCE\xB1\"");
  EXPECT_EQ(JsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
  EXPECT_EQ(JsonString("\xB3\xFF"), "\"\xE2\x94\x82\xC2\xA0\"");
}

}  // namespace
}  // namespace fido
