#include "pelk/checked_line.h"

#include "fidoutil/crc32.h"
#include "fidoutil/number_text.h"

namespace pelk {
namespace {

constexpr size_t kCrcWidth = 8;

std::string CrcOf(const std::string& text) {
  return fido::HexText8(fido::Crc32(text.data(), text.size()));
}

}  // namespace

std::string CheckedLine(const std::string& payload) { return CrcOf(payload) + " " + payload; }

bool CheckedPayload(const std::string& line, std::string& payload) {
  if (line.size() < kCrcWidth + 2 || line[kCrcWidth] != ' ') return false;
  payload = line.substr(kCrcWidth + 1);
  return CrcOf(payload) == line.substr(0, kCrcWidth);
}

}  // namespace pelk
