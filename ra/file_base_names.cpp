/*
 * Looks names up through a hash table with linear probing. The names lie in entries_ in the order
 * they were added, and slots_ holds their index plus one, so growing rebuilds slots_ alone. Add
 * and Find cut a name to the field length and then share SlotOf, which compares bytes exactly;
 * callers must pass both the same case.
 */
#include "ra/file_base_names.h"

#include <algorithm>
#include <functional>

namespace ra {

namespace {

// Has to be a power of two, because SlotOf masks the hash and growth only doubles.
constexpr size_t kFirstSlotCount = 1024;

}  // namespace

void FileBaseNames::Clear() {
  entries_.clear();
  // The slots point into entries_, so they must be emptied with it; their number stays for the
  // next filling.
  std::fill(slots_.begin(), slots_.end(), kEmptySlot);
}

void FileBaseNames::Reserve(size_t count) {
  entries_.reserve(count);
  size_t slotCount = std::max(kFirstSlotCount, slots_.size());
  while (slotCount < count * 2) slotCount *= 2;
  if (slotCount > slots_.size()) Rebuild(slotCount);
}

void FileBaseNames::Add(std::string_view name, uint32_t record) {
  // Find cuts the same way, or a longer name could not be found again.
  name = name.substr(0, kFdbNameLength);
  // At most half the slots are taken, so a probe soon meets an empty one.
  if ((entries_.size() + 1) * 2 > slots_.size()) {
    Rebuild(std::max(kFirstSlotCount, slots_.size() * 2));
  }
  const size_t slot = SlotOf(name);
  if (slots_[slot] != kEmptySlot) return;
  Entry entry;
  std::copy(name.begin(), name.end(), entry.text.begin());
  entry.length = static_cast<uint8_t>(name.size());
  entry.record = record;
  entries_.push_back(entry);
  slots_[slot] = static_cast<uint32_t>(entries_.size());
}

bool FileBaseNames::Find(std::string_view name, uint32_t& record) const {
  // With no slots the mask in SlotOf would wrap round and index an empty vector.
  if (slots_.empty()) return false;
  name = name.substr(0, kFdbNameLength);
  const uint32_t slot = slots_[SlotOf(name)];
  if (slot == kEmptySlot) return false;
  record = entries_[slot - 1].record;
  return true;
}

// Ends only because Add and Reserve keep at least half the slots empty.
size_t FileBaseNames::SlotOf(std::string_view name) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = std::hash<std::string_view>{}(name) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == kEmptySlot || entries_[slots_[i] - 1].Name() == name) return i;
  }
}

void FileBaseNames::Rebuild(size_t slotCount) {
  slots_.assign(slotCount, kEmptySlot);
  for (size_t i = 0; i < entries_.size(); ++i) {
    slots_[SlotOf(entries_[i].Name())] = static_cast<uint32_t>(i + 1);
  }
}

}  // namespace ra
