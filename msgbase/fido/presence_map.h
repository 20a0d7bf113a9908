// Which message numbers of a *.MSG folder exist, answered from memory: one bit per number.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "msgbase/fido/fido_format.h"

namespace msgbase {

class PresenceMap {
 public:
  // Lists the folder's "*.MSG" files (case ignored); a name whose part before the first "." is a
  // decimal number from 1 to 31999 marks that number. Other names are ignored.
  void Rescan(const std::string& directory);
  void Clear();
  // Numbers outside 1..31999 are never present and cannot be marked.
  void Set(int32_t number, bool present);
  bool Has(int32_t number) const;
  // The highest number present, 0 when none is. Kept up to date by every change, since each new
  // message asks for it.
  int32_t Highest() const { return highest_; }
  int32_t Count() const;

 private:
  static constexpr int32_t kWordBits = 64;
  static constexpr size_t kWords = fido_format::kLastNumber / kWordBits + 1;

  // The highest number present below `limit`, 0 when none is.
  int32_t HighestBelow(int32_t limit) const;

  std::array<uint64_t, kWords> words_{};  // bit n % 64 of word n / 64 stands for number n
  int32_t highest_ = 0;
};

// The message number a file name stands for, 0 when it names no message of a folder.
int32_t MessageNumberOfName(const std::string& name);

}  // namespace msgbase
