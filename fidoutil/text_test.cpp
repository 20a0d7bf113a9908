/*
 * Checks the text helpers and, at the end, the path helpers. Most cases sit at an edge: the
 * characters next to the letter ranges, empty texts, texts longer than the width, and positions at
 * or past the last character.
 */
#include "fidoutil/text.h"

#include <gtest/gtest.h>

#include "fidoutil/path_text.h"

namespace fido {
namespace {

TEST(CaseTest, OnlyAsciiLettersChange) {
  EXPECT_EQ(LowerChar('A'), 'a');
  EXPECT_EQ(LowerChar('Z'), 'z');
  // "@" and "[" stand directly before "A" and after "Z" in ASCII, so a range that is one too wide
  // would show here.
  EXPECT_EQ(LowerChar('@'), '@');
  EXPECT_EQ(LowerChar('['), '[');
  EXPECT_EQ(LowerChar('\x8E'), '\x8E');  // an accented capital of code page 437 stays
  EXPECT_EQ(UpperText("abz{`\x84 Mixed"), "ABZ{`\x84 MIXED");
}

TEST(StripTest, RunsOfTheCharacter) {
  EXPECT_EQ(StripLeading("  a b  ", ' '), "a b  ");
  EXPECT_EQ(StripTrailing("  a b  ", ' '), "  a b");
  EXPECT_EQ(StripBoth("  a b  ", ' '), "a b");
  EXPECT_EQ(StripBoth("    ", ' '), "");
  EXPECT_EQ(StripBoth("", ' '), "");
  // Takes the zeros off both ends, so this does not keep the value of a number.
  EXPECT_EQ(StripBoth("00100", '0'), "1");
}

TEST(PadTest, LeftRightAndSpaces) {
  EXPECT_EQ(PadLeft("7", '0', 3), "007");
  EXPECT_EQ(PadLeft("1234", '0', 3), "123");  // cut to the width, from the front
  EXPECT_EQ(PadRight("ab", '.', 4), "ab..");
  EXPECT_EQ(PadRight("abcdef", '.', 4), "abcd");
  EXPECT_EQ(PadSpaces("ab", 4), "ab  ");
  // Longer than the 40 asked for: PadSpaces returns it whole, where PadRight would cut it.
  const std::string long45(45, 'x');
  EXPECT_EQ(PadSpaces(long45, 40), long45);
  EXPECT_EQ(CutTo("abcdef", 3), "abc");
  EXPECT_EQ(CutTo("ab", 3), "ab");
}

TEST(LeftRightOfTest, Positions) {
  struct Case {
    const char* text;
    size_t p;
    const char* left;
    const char* right;
  };
  // Position p itself belongs to neither side: "ABC" at 2 gives "A" and "C". Position 0 leaves the
  // whole text on the right.
  const Case cases[] = {
      {"ABC", 0, "", "ABC"}, {"ABC", 1, "", "BC"},
      {"ABC", 2, "A", "C"},  {"ABC", 3, "", ""},  // the last character: nothing on the left either
      {"ABC", 9, "", ""},    {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeftOf(c.text, c.p), c.left) << c.text << " " << c.p;
    EXPECT_EQ(RightOf(c.text, c.p), c.right) << c.text << " " << c.p;
  }
}

TEST(CharPosTest, FirstAndLastFromOne) {
  // Positions count from 1, so the backslashes of C:\MAIL\IN are at 3 and 8, and 0 is free to mean
  // not found.
  EXPECT_EQ(LastCharPos('\\', "C:\\MAIL\\IN"), 8u);
  EXPECT_EQ(FirstCharPos('\\', "C:\\MAIL\\IN"), 3u);
  EXPECT_EQ(LastCharPos('x', "abc"), 0u);
  EXPECT_EQ(FirstCharPos('x', ""), 0u);
}

TEST(AddBackslashTest, AppendsThePathsOwnSeparator) {
  // A text without any separator, such as "INBOUND", gets the backslash, and an empty one stays
  // empty rather than turning into a root directory.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\MAIL", "C:\\MAIL\\"}, {"C:\\MAIL\\", "C:\\MAIL\\"}, {"", ""},
      {"/srv/bbs", "/srv/bbs/"},  {"/srv/bbs/", "/srv/bbs/"},   {"INBOUND", "INBOUND\\"},
      {"C:/A\\B", "C:/A\\B\\"},  // mixed: the DOS separator
  };
  for (auto [before, after] : cases) {
    std::string path = before;
    AddBackslash(path);
    EXPECT_EQ(path, after);
    EXPECT_EQ(WithBackslash(before), after);
  }
  EXPECT_EQ(WithBackslash(std::string(255, 'a')).size(), 256u);  // never cut
}

TEST(IsSafeFileNameTest, FileNamesThatAreNoPlainName) {
  for (const char* bad : {"", ".", "..", "../CONFIG.RA", "a/b", "a\\b", "C:FOO.ZIP", "FOO\tZIP",
                          "FOO\x1b.ZIP", "FOO\x7f"}) {
    EXPECT_FALSE(IsSafeFileName(bad)) << bad;
  }
  // "...A" passes because only the exact names "." and ".." are refused, not leading dots, and 81h
  // passes as a character above the control range.
  for (const char* good : {"FOO.ZIP", "foo.zip", "...A", "A B.ZIP", "NAME_1-2.LZH", "\x81.ZIP"}) {
    EXPECT_TRUE(IsSafeFileName(good)) << good;
  }
}

}  // namespace
}  // namespace fido
