// Writing LHA archives in process: stored ("-lh0-") entries with level-2 headers, which every
// LHA reader extracts; tickets are small text, so packing them would save little.
#pragma once

#include <cstdint>
#include <string>

#include "pelk/archive_output.h"

namespace pelk {

class LhaOutput : public ArchiveOutput {
 public:
  std::string Start(dos::File& file) override;
  // Stores a plain file under its name without folders (an old archive's folders and links are
  // left out). An entry's header is written before its bytes, and again with their size and CRC
  // once they are all in.
  std::string Add(archive_entry* entry, const Source& source) override;
  std::string Finish() override;

 private:
  dos::File* file_ = nullptr;
  int64_t end_ = 0;  // where the next header goes
};

}  // namespace pelk
