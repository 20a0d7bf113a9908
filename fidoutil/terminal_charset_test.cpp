/*
 * Checks how the character set is chosen from the environment and what the conversion then does to
 * texts. The fixture saves LC_ALL before each test and restores it afterwards, so the tests can
 * change it freely.
 */
#include "fidoutil/terminal_charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace fido {
namespace {

// Each test sets LC_ALL; the one the tests were started with comes back after.
class TerminalCharsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* value = std::getenv("LC_ALL");
    if (value != nullptr) started_ = value;
  }
  void TearDown() override {
    if (started_) {
      setenv("LC_ALL", started_->c_str(), 1);
    } else {
      // A variable that was not set is removed again, not set to an empty text.
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> started_;
};

TEST_F(TerminalCharsetTest, TheLocalesCodesetDecidesAndTheProgramsLocaleStays) {
  const struct {
    const char* locale;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", true},
      {"C", false},
      {"POSIX", false},
      {"xx_YY.UTF-8", true},       // a locale the system lacks: its name tells
      {"xx_YY.utf8", true},
      {"xx_YY.ISO-8859-1", false},
  };
  for (const auto& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(TerminalCharset::FromLocale().IsUtf8(), c.utf8) << c.locale;
    // FromLocale switches LC_CTYPE for a moment to read the codeset; this shows that it was put
    // back.
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C") << c.locale;
  }
}

TEST_F(TerminalCharsetTest, OnlyAUtf8TerminalConverts) {
  size_t replaced = 0;
  EXPECT_EQ(TerminalCharset(true).Shown("1.2\xE0"), "1.2\xCE\xB1");
  // The euro sign is not in code page 437: its three bytes become a single "?" and count as one
  // replacement.
  EXPECT_EQ(TerminalCharset(true).Stored("1.2\xCE\xB1 \xE2\x82\xAC", replaced), "1.2\xE0 ?");
  EXPECT_EQ(replaced, 1u);
  EXPECT_EQ(TerminalCharset(false).Shown("1.2\xE0"), "1.2\xE0");
  EXPECT_EQ(TerminalCharset(false).Stored("\xE2\x82\xAC", replaced), "\xE2\x82\xAC");
  // Still 1 from the call above, as a terminal without UTF-8 takes the bytes unchanged and counts
  // nothing.
  EXPECT_EQ(replaced, 1u);
}

}  // namespace
}  // namespace fido
