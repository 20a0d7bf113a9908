/*
 * Keeps a bitmap of message numbers in step with a folder, so that lookups need no disk access.
 * Rescan fills it from the file names through MessageNumberOfName and Set; afterwards it changes
 * only through Set and Clear. Both also maintain the cached highest number, which would go wrong
 * if the words were changed directly.
 */
#include "msgbase/fido/presence_map.h"

#include <algorithm>
#include <bit>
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
  // Five digits are enough for the range and keep the sum below from overflowing. Leading zeros
  // pass, so "012.MSG" also stands for 12.
  if (stem.empty() || stem.size() > 5) return 0;
  int32_t number = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return InRange(number) ? number : 0;
}

void PresenceMap::Rescan(const std::string& directory) {
  // Cleared before the search, so a folder that cannot be listed leaves an empty map, not the old
  // one.
  Clear();
  std::vector<dos::FindEntry> entries;
  if (!dos::FindFiles(directory + "*.MSG", dos::kAttrReadOnly | dos::kAttrArchive, entries).Ok()) {
    return;
  }
  for (const dos::FindEntry& entry : entries) {
    if (entry.attributes & (dos::kAttrDirectory | dos::kAttrHidden)) continue;
    if (int32_t number = MessageNumberOfName(entry.name)) Set(number, true);
  }
}

void PresenceMap::Clear() {
  words_.fill(0);
  highest_ = 0;
}

void PresenceMap::Set(int32_t number, bool present) {
  if (!InRange(number)) return;
  uint64_t& word = words_[static_cast<size_t>(number / kWordBits)];
  // Number 130 is bit 2 of word 2.
  const uint64_t bit = uint64_t{1} << (number % kWordBits);
  if (present) {
    word |= bit;
    highest_ = std::max(highest_, number);
  } else {
    word &= ~bit;
    // Only removing the highest number calls for a search; any other removal leaves it as it is.
    if (number == highest_) highest_ = HighestBelow(number);
  }
}

bool PresenceMap::Has(int32_t number) const {
  return InRange(number) &&
         (words_[static_cast<size_t>(number / kWordBits)] >> (number % kWordBits) & 1) != 0;
}

int32_t PresenceMap::Count() const {
  int32_t count = 0;
  for (uint64_t word : words_) count += std::popcount(word);
  return count;
}

int32_t PresenceMap::HighestBelow(int32_t limit) const {
  if (limit <= 0) return 0;
  int32_t index = (limit - 1) / kWordBits;
  // The first word only up to the bit below the limit.
  const int32_t bitsKept = (limit - 1) % kWordBits + 1;
  uint64_t word = words_[static_cast<size_t>(index)];
  // A shift by 64 is undefined, so a full word skips the mask. Limit 130 keeps two bits of word 2,
  // for 128 and 129.
  if (bitsKept < kWordBits) word &= (uint64_t{1} << bitsKept) - 1;
  while (word == 0 && index > 0) word = words_[static_cast<size_t>(--index)];
  if (word == 0) return 0;
  // bit_width is one more than the top bit's index: 0b10 in word 2 gives 128 + 2 - 1 = 129.
  return index * kWordBits + static_cast<int32_t>(std::bit_width(word)) - 1;
}

}  // namespace msgbase
