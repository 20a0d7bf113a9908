// What the archive writer writes a new archive through, one kind each: the entries one after
// another into a file the writer has created, and commits, closes and renames afterwards.
#pragma once

#include <archive_entry.h>

#include <cstddef>
#include <functional>
#include <string>

#include "dos/file.h"

namespace pelk {

class ArchiveOutput {
 public:
  // Takes an entry's bytes in order; answers 0 or a DOS error, which ends the entry.
  using Sink = std::function<int(const void* data, size_t size)>;
  // Passes an entry's bytes to the sink; answers 0 or the code that stopped it.
  using Source = std::function<int(const Sink& sink)>;

  virtual ~ArchiveOutput() = default;
  // Starts the archive in the file, open for writing and empty, which outlives the output.
  // Each step answers "" or what failed.
  virtual std::string Start(dos::File& file) = 0;
  // Adds an entry named and dated by `entry` (the file's own, or an old archive's), its bytes
  // from the source.
  virtual std::string Add(archive_entry* entry, const Source& source) = 0;
  virtual std::string Finish() = 0;
};

}  // namespace pelk
