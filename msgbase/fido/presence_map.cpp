#include "msgbase/fido/presence_map.h"

#include <vector>

#include "dos/find.h"

namespace msgbase {

namespace {

bool InRange(int32_t number) {
  return number >= fido_format::kFirstNumber && number <= fido_format::kLastNumber;
}

}  // namespace

int32_t MessageNumberOfName(const std::string& name) {
  const std::string stem = name.substr(0, name.find('.'));
  if (stem.empty() || stem.size() > 5) return 0;
  int32_t number = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return InRange(number) ? number : 0;
}

void PresenceMap::Rescan(const std::string& directory) {
  bits_.reset();
  std::vector<dos::FindEntry> entries;
  if (dos::FindFiles(directory + "*.MSG", dos::kAttrReadOnly | dos::kAttrArchive, entries) != 0) {
    return;
  }
  for (const dos::FindEntry& entry : entries) {
    if (entry.attributes & (dos::kAttrDirectory | dos::kAttrHidden)) continue;
    if (int32_t number = MessageNumberOfName(entry.name)) bits_.set(number);
  }
}

void PresenceMap::Set(int32_t number, bool present) {
  if (InRange(number)) bits_.set(static_cast<size_t>(number), present);
}

bool PresenceMap::Has(int32_t number) const {
  return InRange(number) && bits_.test(static_cast<size_t>(number));
}

int32_t PresenceMap::Highest() const {
  for (int32_t n = fido_format::kLastNumber; n >= fido_format::kFirstNumber; --n) {
    if (bits_.test(static_cast<size_t>(n))) return n;
  }
  return 0;
}

}  // namespace msgbase
