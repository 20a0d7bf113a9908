/*
 * Checks the escaping of single texts and the exact layout of a chained object, including an
 * object and a list without entries.
 */
#include "fidoutil/json_text.h"

#include <gtest/gtest.h>

namespace fido {
namespace {

TEST(JsonString, EscapesAndShowsCodePage437) {
  EXPECT_EQ(JsonString("PELK ver. 1.2\xE0"), "\"PELK ver. 1.2\xCE\xB1\"");
  EXPECT_EQ(JsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
  // Both bytes lie above 7Fh: B3h is the vertical box line U+2502, three bytes in UTF-8, and FFh
  // the no-break space U+00A0, two bytes.
  EXPECT_EQ(JsonString("\xB3\xFF"), "\"\xE2\x94\x82\xC2\xA0\"");
}

TEST(JsonObject, MembersInOrderWithoutBlanks) {
  EXPECT_EQ(JsonObject().Text(), "{}");
  EXPECT_EQ(JsonObject()
                .Number("record", 3)
                .String("name", "\x8EPFEL.ZIP")
                .Number("size", -1)
                .Strings("description", {"a \"b\"", "c"})
                .Strings("none", {})
                .Text(),
            "{\"record\":3,\"name\":\"\xC3\x84PFEL.ZIP\",\"size\":-1,"
            "\"description\":[\"a \\\"b\\\"\",\"c\"],\"none\":[]}");
}

}  // namespace
}  // namespace fido
