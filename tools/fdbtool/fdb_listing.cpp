#include "tools/fdbtool/fdb_listing.h"

#include "fidoutil/date_time.h"
#include "fidoutil/json_text.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"

namespace fdbtool {
namespace {

constexpr size_t kNameColumn = 13;  // the 12 characters of a name and a blank
constexpr size_t kSizeColumn = 10;  // the largest 32-bit size
constexpr const char* kGap = "  ";
constexpr size_t kGapWidth = 2;
constexpr size_t kDateWidth = 8;  // MM-DD-YY
constexpr size_t kCrcWidth = 8;
constexpr size_t kDescriptionIndent =
    kNameColumn + kSizeColumn + kGapWidth + kDateWidth + kGapWidth + kCrcWidth + kGapWidth;

// Control characters of names and descriptions (ANSI colours of a FILE_ID.DIZ, say) shown as ^X
// rather than sent to the terminal.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += '^';
      out += static_cast<char>(byte ^ 0x40);
    } else {
      out += c;
    }
  }
  return out;
}

std::string ShortDate(uint32_t packed) {
  const fido::DateTimeRec t = fido::UnpackTime(packed);
  return fido::ZeroPad(t.month, 2) + "-" + fido::ZeroPad(t.day, 2) + "-" +
         fido::ZeroPad(t.year % 100, 2);
}

std::string FullDate(uint32_t packed) {
  const fido::DateTimeRec t = fido::UnpackTime(packed);
  return fido::ZeroPad(t.year, 4) + "-" + fido::ZeroPad(t.month, 2) + "-" +
         fido::ZeroPad(t.day, 2) + " " + fido::ZeroPad(t.hour, 2) + ":" + fido::ZeroPad(t.min, 2) +
         ":" + fido::ZeroPad(t.sec, 2);
}

}  // namespace

std::string ListingText(const ra::FdbArea& area) {
  std::string out = "Area " + std::to_string(area.number) + ": " +
                    std::to_string(area.records.size()) + " files\n";
  for (const ra::AreaRecord& record : area.records) {
    const ra::FileBaseEntry& e = record.header;
    out += fido::PadSpaces(Printable(e.fileName), kNameColumn) +
           fido::PadLeft(std::to_string(e.size), ' ', kSizeColumn) + kGap +
           ShortDate(e.importTime) + kGap + fido::HexText8(e.crc) + kGap;
    if (record.descriptionLines.empty()) out += "\n";
    for (size_t i = 0; i < record.descriptionLines.size(); ++i) {
      if (i > 0) out += std::string(kDescriptionIndent, ' ');
      out += Printable(record.descriptionLines[i]) + "\n";
    }
  }
  return out;
}

std::string ListingJson(const ra::FdbArea& area) {
  std::string out = "{\"area\": " + std::to_string(area.number) + ", \"files\": [";
  for (size_t r = 0; r < area.records.size(); ++r) {
    const ra::AreaRecord& record = area.records[r];
    const ra::FileBaseEntry& e = record.header;
    out += r == 0 ? "\n" : ",\n";
    out += "  {\"record\": " + std::to_string(record.number) +
           ", \"name\": " + fido::JsonString(e.fileName) +
           ", \"size\": " + std::to_string(e.size) + ", \"date\": \"" + FullDate(e.importTime) +
           "\", \"crc\": \"" + fido::HexText8(e.crc) +
           "\", \"tag\": " + fido::JsonString(e.areaTag) + ", \"description\": [";
    for (size_t i = 0; i < record.descriptionLines.size(); ++i) {
      if (i > 0) out += ", ";
      out += fido::JsonString(record.descriptionLines[i]);
    }
    out += "]}";
  }
  out += area.records.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace fdbtool
