// The names recorded in one header or index file of the file database, each with the first record
// that holds it. An area holds tens of thousands of entries, so the table is flat: no allocation
// per name while it is filled, none to free when it goes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ra/file_base_record.h"

namespace ra {

class FileBaseNames {
 public:
  void Clear();
  // Makes room for this many names, so filling the table does not rebuild it on the way.
  void Reserve(size_t count);
  // Records a name (upper-cased; only its first kFdbNameLength characters count) held by a
  // record; a name known already keeps its first record.
  void Add(std::string_view name, uint32_t record);
  // The first record holding the name; false when none does.
  bool Find(std::string_view name, uint32_t& record) const;

 private:
  struct Entry {
    std::array<char, kFdbNameLength> text{};
    uint8_t length = 0;
    uint32_t record = 0;
    std::string_view Name() const { return {text.data(), length}; }
  };
  static constexpr uint32_t kEmptySlot = 0;

  // The slot that holds the name, or the empty one where it would go.
  size_t SlotOf(std::string_view name) const;
  void Rebuild(size_t slotCount);

  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // open addressing; an entry's index + 1, or kEmptySlot
};

}  // namespace ra
