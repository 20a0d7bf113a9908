// The text of a JAM message while it is written: gathered in memory, and moved to a spill file in
// the base's directory once it grows beyond kTextBufferSize characters, until WriteMessage copies
// it to the end of ".jdt".
#pragma once

#include <cstdint>
#include <string>

#include "dos/file.h"
#include "dos/status.h"

namespace msgbase::jam {

class TextSpool {
 public:
  TextSpool() = default;
  ~TextSpool();
  TextSpool(const TextSpool&) = delete;
  TextSpool& operator=(const TextSpool&) = delete;

  // Empties the spool (and drops a spill file left from before). `spillDirectory` is where a
  // long text goes.
  void Start(const std::string& spillDirectory);
  void Append(char c);
  // Characters appended since Start.
  int64_t Size() const { return spilled_ + static_cast<int64_t>(buffer_.size()); }
  bool Spilled() const { return spill_.IsOpen(); }
  // The first failure of the spill file since Start (Ok when none): the text is then incomplete.
  const dos::Status& Error() const { return error_; }
  // Writes the whole text at the current position of `out`; returns the first failure.
  dos::Status CopyTo(dos::File& out);
  // Closes and deletes the spill file; returns a failed close or delete.
  dos::Status DropSpill();

 private:
  void Spill();

  std::string directory_;
  std::string buffer_;
  dos::File spill_;
  std::string spillPath_;
  int64_t spilled_ = 0;
  dos::Status error_;
};

}  // namespace msgbase::jam
