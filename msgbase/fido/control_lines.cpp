/*
 * Builds and reads the netmail control lines for zones and points. The builders put 01h in front
 * of a keyword and its values; ParseControlLine strips that prefix again, chooses by keyword and
 * writes into the caller's two addresses. Nothing is kept between calls, so the lines of a message
 * can be passed one after another.
 */
#include "msgbase/fido/control_lines.h"

#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "fidoutil/words.h"

namespace msgbase {

namespace {

constexpr char kControlStart = '\x01';

// The zone of an INTL word: the number before its ":", 0 when it has none.
uint16_t ZoneOfWord(const std::string& word) {
  const std::string text = fido::StripBoth(word);
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return 0;
  // For "2:280/1" the colon is at index 1, so the text "2" gives zone 2.
  return static_cast<uint16_t>(fido::TextToNumber(text.substr(0, colon)));
}

void TakePoint(const std::string& word, uint16_t& point) {
  int32_t value = 0;
  // The range is checked before narrowing: 65536 would otherwise wrap to point 0 instead of
  // leaving the old one in place.
  if (fido::ParseNumber(fido::StripBoth(word), value) && value >= 0 && value <= 0xFFFF) {
    point = static_cast<uint16_t>(value);
  }
}

}  // namespace

std::string IntlLine(const fido::FidoAddress& dest, const fido::FidoAddress& orig) {
  return std::string(1, kControlStart) + "INTL " + fido::AddrToText3D(dest) + " " +
         fido::AddrToText3D(orig);
}

std::string ToPointLine(uint16_t point) {
  return std::string(1, kControlStart) + "TOPT " + fido::NumberText(point);
}

std::string FromPointLine(uint16_t point) {
  return std::string(1, kControlStart) + "FMPT " + fido::NumberText(point);
}

void ParseControlLine(std::string line, fido::FidoAddress& dest, fido::FidoAddress& orig) {
  // The LF must go first, because the 01h is looked for only at the very start of what remains.
  if (!line.empty() && line[0] == '\n') line.erase(0, 1);
  if (!line.empty() && line[0] == kControlStart) line.erase(0, 1);
  const std::string keyword = fido::UpperText(line.substr(0, 4));
  if (keyword == "INTL") {
    // The keyword is word 1; the destination comes before the origin, in the order IntlLine writes
    // them.
    dest.zone = ZoneOfWord(fido::WordAt(line, 2));
    orig.zone = ZoneOfWord(fido::WordAt(line, 3));
  } else if (keyword == "TOPT") {
    TakePoint(fido::WordAt(line, 2), dest.point);
  } else if (keyword == "FMPT") {
    TakePoint(fido::WordAt(line, 2), orig.point);
  }
}

}  // namespace msgbase
