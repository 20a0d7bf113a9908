/*
 * Renders one file area, already read into memory, as a single string: a table with fixed columns,
 * or JSON lines. Both walk the records in stored order and write nothing themselves; the caller
 * prints the result. The table is padded while each character is still one code page 437 byte, so
 * it must be converted for the terminal only afterwards.
 */
#include "tools/fdbtool/fdb_listing.h"

#include "fidoutil/date_text.h"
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
// Sums to 13 + 10 + 2 + 8 + 2 + 8 + 2 = 45, the column where a first description line starts.
constexpr size_t kDescriptionIndent =
    kNameColumn + kSizeColumn + kGapWidth + kDateWidth + kGapWidth + kCrcWidth + kGapWidth;

// Control characters of names and descriptions (ANSI colours of a FILE_ID.DIZ, say) shown as ^X
// rather than sent to the terminal.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, bytes from 80h up would be negative and pass the test below 20h;
    // unsigned, they are kept as letters.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += '^';
      // Flipping bit 40h gives the caret letter: 1Bh becomes 5Bh '[', and 7Fh becomes 3Fh '?'.
      out += static_cast<char>(byte ^ 0x40);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ListingText(const ra::FdbArea& area) {
  std::string out = "Area " + std::to_string(area.number) + ": " +
                    fido::Counted(static_cast<int64_t>(area.records.size()), "file") + "\n";
  for (const ra::AreaRecord& record : area.records) {
    const ra::FileBaseEntry& e = record.header;
    out += fido::PadSpaces(Printable(e.fileName), kNameColumn) +
           fido::PadLeft(std::to_string(e.size), ' ', kSizeColumn) + kGap +
           fido::PackedToDateText(e.importTime) + kGap + fido::HexText8(e.crc) + kGap;
    // The loop below ends the row after its first description line; without one, the row must be
    // ended here.
    if (record.descriptionLines.empty()) out += "\n";
    for (size_t i = 0; i < record.descriptionLines.size(); ++i) {
      if (i > 0) out += std::string(kDescriptionIndent, ' ');
      out += Printable(record.descriptionLines[i]) + "\n";
    }
  }
  return out;
}

std::string ListingJson(const ra::FdbArea& area) {
  std::string out;
  for (const ra::AreaRecord& record : area.records) {
    const ra::FileBaseEntry& e = record.header;
    out += fido::JsonObject()
               .Number("area", area.number)
               .Number("record", record.number)
               .String("name", e.fileName)
               .Number("size", e.size)
               .String("date", fido::PackedToDateText(e.importTime))
               .String("time", fido::PackedToTimeText(e.importTime).substr(0, 5))
               .String("datetime", fido::IsoDateTime(fido::UnpackTime(e.importTime)))
               .String("crc", fido::HexText8(e.crc))
               .String("tag", e.areaTag)
               .Strings("description", record.descriptionLines)
               .Text() +
           "\n";
  }
  return out;
}

}  // namespace fdbtool
