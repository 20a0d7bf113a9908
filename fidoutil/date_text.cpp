#include "fidoutil/date_text.h"

#include <algorithm>
#include <array>

#include "fidoutil/clock.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"

namespace fido {
namespace {

// A number right-aligned in `width` characters with "0" in front, cut to its first characters
// when longer (the cut a date mask makes too).
std::string Field(int value, size_t width) { return PadLeft(NumberText(value), '0', width); }

// The year's third and fourth characters, right-aligned in four with "0" (1994 gives "94").
std::string TwoDigitYear(int year) { return Field(year, 4).substr(2, 2); }

std::string MessageDate(const DateTimeRec& t, char separator) {
  return Field(t.month, 2) + separator + Field(t.day, 2) + separator + TwoDigitYear(t.year);
}

}  // namespace

std::string PackedToDateText(PackedDateTime packed) { return MessageDate(UnpackTime(packed), '-'); }

std::string PackedToTimeText(PackedDateTime packed) {
  DateTimeRec t = UnpackTime(packed);
  return Field(t.hour, 2) + ":" + Field(t.min, 2) + ":" + Field(t.sec, 2);
}

std::string FormatDateMask(const DateTimeRec& t, std::string_view mask) {
  const std::string key = UpperText(mask);
  std::string result(mask);
  const bool fourDigitYear = key.find("YYYY") != std::string::npos;
  struct Token {
    std::string_view letters;
    std::string value;
  };
  // The fixed lookup order; the "YY" lookup finds the start of "YYYY" when there is one.
  const std::array<Token, 7> tokens = {{
      {"DD", Field(t.day, 2)},
      {"YY", fourDigitYear ? Field(t.year, 4) : TwoDigitYear(t.year)},
      {"MM", Field(t.month, 2)},
      {"HH", PadLeft(NumberText(t.hour), ' ', 2)},
      {"SS", Field(t.sec, 2)},
      {"II", Field(t.min, 2)},
      {"NNN", MonthAbbrev(t.month)},
  }};
  // The key never changes, so a value written into the result can never be matched later.
  for (const Token& token : tokens) {
    size_t at = key.find(token.letters);
    if (at == std::string::npos) continue;
    size_t n = std::min(token.value.size(), result.size() - at);
    result.replace(at, n, token.value, 0, n);
  }
  return result;
}

std::string MonthAbbrev(int month) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) return "???";
  return std::string(kMonths[month - 1]);
}

DateTimeRec MessageTextsToDateTime(std::string_view dateText, std::string_view timeText) {
  auto at = [](std::string_view text, size_t position) {
    return TextToNumber(text.substr(std::min(position - 1, text.size()), 2));
  };
  DateTimeRec t;
  t.month = static_cast<uint16_t>(at(dateText, 1));
  t.day = static_cast<uint16_t>(at(dateText, 4));
  t.year = YearFromTwoDigits(at(dateText, 7));
  t.hour = static_cast<uint16_t>(at(timeText, 1));
  t.min = static_cast<uint16_t>(at(timeText, 4));
  return t;
}

std::string IsoDateTime(const DateTimeRec& t) {
  return Field(t.year, 4) + "-" + Field(t.month, 2) + "-" + Field(t.day, 2) + "T" +
         Field(t.hour, 2) + ":" + Field(t.min, 2) + ":" + Field(t.sec, 2);
}

std::string ShortDateText() { return MessageDate(Now().dateTime, '/'); }

std::string ShortTimeText() {
  DateTimeRec t = Now().dateTime;
  return Field(t.hour, 2) + ":" + Field(t.min, 2);
}

}  // namespace fido
