// Which message numbers of a *.MSG folder exist, answered from memory: one bit per number.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "msgbase/fido/fido_format.h"

namespace msgbase {

class PresenceMap {
 public:
  // Lists the folder's "*.MSG" files (case ignored); a name whose part before the first "." is a
  // decimal number from 1 to 31999 marks that number. Other names are ignored.
  void Rescan(const std::string& directory);
  void Clear() { bits_.reset(); }
  // Numbers outside 1..31999 are never present and cannot be marked.
  void Set(int32_t number, bool present);
  bool Has(int32_t number) const;
  // The highest number present, 0 when none is.
  int32_t Highest() const;
  int32_t Count() const { return static_cast<int32_t>(bits_.count()); }

 private:
  std::bitset<fido_format::kLastNumber + 1> bits_;
};

// The message number a file name stands for, 0 when it names no message of a folder.
int32_t MessageNumberOfName(const std::string& name);

}  // namespace msgbase
