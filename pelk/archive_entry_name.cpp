/*
 * Reduces a stored name to its last part, so "a/b/c.diz" becomes "c.diz", or to an empty string
 * when that part is unusable.
 */
#include "pelk/archive_entry_name.h"

namespace pelk {
namespace {

constexpr size_t kLongestName = 255;

}  // namespace

std::string SafeEntryName(const std::string& storedName) {
  const size_t lastSeparator = storedName.find_last_of("\\/:");
  std::string name =
      lastSeparator == std::string::npos ? storedName : storedName.substr(lastSeparator + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > kLongestName) return "";
  // Taken as unsigned, bytes from 80h up stay above 20h; as negative chars they would be refused
  // as control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "";
  }
  return name;
}

}  // namespace pelk
