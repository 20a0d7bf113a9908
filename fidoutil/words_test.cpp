#include "fidoutil/words.h"

#include <gtest/gtest.h>

namespace fido {
namespace {

TEST(WordAtTest, SeparatorsAndSemicolonMark) {
  struct Case {
    const char* text;
    int n;
    const char* word;
  };
  const Case cases[] = {
      {"  one two", 2, "two"}, {"one", 2, ""},      {"one", 1, "one"}, {"A;B", 1, "A"},
      {"A;B", 2, ";B"},        {"A; B", 2, "B"},  // the word must follow the ";" directly
      {"A ;B", 2, ";B"},       {"\tx\ty ", 2, "y"}, {";;x", 1, ";x"},  {"", 1, ""},
      {"   ", 1, ""},          {"a b", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WordAt(c.text, c.n), c.word) << '"' << c.text << "\" " << c.n;
}

TEST(NextWordTest, TakesWordsAndTrimsTheRest) {
  std::string text = "2:250/1 secret   C:\\OUT\\  zip Joe  Sysop ";
  EXPECT_EQ(NextWord(text), "2:250/1");
  EXPECT_EQ(text, "secret   C:\\OUT\\  zip Joe  Sysop");
  EXPECT_EQ(NextWord(text), "secret");
  EXPECT_EQ(NextWord(text), "C:\\OUT\\");
  EXPECT_EQ(NextWord(text), "zip");
  EXPECT_EQ(text, "Joe  Sysop");  // the remainder keeps its inner blanks
  EXPECT_EQ(NextWord(text), "Joe");
  EXPECT_EQ(NextWord(text), "Sysop");
  EXPECT_EQ(text, "");
  EXPECT_EQ(NextWord(text), "");  // a missing word is empty
}

TEST(MatchPatternTest, WildcardsAndLengths) {
  struct Case {
    const char* subject;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"ABC", "A*", true},      {"A", "A*", false},   {"abc", "ABC", true},
      {"ABC", "AB", false},     {"AB", "ABC", false}, {"ABC", "AB?", true},
      {"AB", "AB?", false},     {"x", "*", true},     {"", "*", false},
      {"", "", true},           {"ABC", "", false},   {"NODELIST", "NODE*", true},
      {"NODE", "NODE*", false}, {"AXC", "A?C", true}, {"AXD", "A?C", false},
      {"ABCD", "A*D*X", true},  // everything after the first "*" is never looked at
      {"A*", "AB", false},      // a "*" in the subject is only a character
      {"\x84", "\x8E", false},  // no case folding outside ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchPattern(c.subject, c.pattern), c.match) << c.subject << " / " << c.pattern;
  }
}

}  // namespace
}  // namespace fido
