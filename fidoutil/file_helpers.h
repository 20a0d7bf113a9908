// File helpers of the ticket processor, all through the platform layer (DOS paths and errors).
#pragma once

#include <cstdint>
#include <string>

#include "dos/commit_batch.h"
#include "dos/file.h"

namespace fido {

// True when the name is not empty and the file can be opened for reading (it is closed again).
bool FileExists(const std::string& name);

// Creates the directory, creating missing parents first. Failures are ignored: the operation that
// needs the directory reports them.
void MakeDirPath(const std::string& path);

// Copies the source byte for byte over the destination (an existing one is overwritten), creating
// the destination's directory when it is missing. The destination gets the current date and time.
// A destination that names the source itself (in any case) is left as it is, not emptied.
// Throws dos::IoError naming the operation and path that failed; a write that writes fewer bytes
// than were read is error 101, never a quietly shortened copy.
void CopyFile(const std::string& source, const std::string& destination);

// A copy of an open file written as a new file that takes the destination's name only when it
// is kept: until then it has no name at all (or, where the file system cannot make a file without
// one, a temporary's name of this process, which the next run removes), so a copy discarded, or
// cut short by a crash, leaves nothing anywhere. A file of the destination's name is replaced by
// a rename, so it is never written into (another name may be a hard link to it) and stays whole
// until then. A copy neither kept nor discarded is discarded when it goes.
//
//   uint32_t crc = 0;
//   fido::NewCopy copy(received, size, "C:\\FILES\\FOO.ZIP", &commits, &crc);  // throws dos::IoError
//   if (crc != wanted) return;  // the copy goes: nothing was named
//   copy.Keep();
class NewCopy {
 public:
  // Copies the `size` bytes of `source` by absolute reads (its position stays, so copies of one
  // open file may be made on several threads at once), creating the destination's folder when it
  // is missing; `crc` (when given) receives the CRC-32 of the bytes copied. The copy gets the
  // current date and time. Throws dos::IoError naming what failed; what was written goes.
  NewCopy(dos::File& source, int64_t size, const std::string& destination,
          dos::CommitBatch* commits, uint32_t* crc = nullptr);
  ~NewCopy() = default;
  NewCopy(NewCopy&& other) noexcept = default;
  NewCopy& operator=(NewCopy&& other) = delete;
  NewCopy(const NewCopy&) = delete;
  NewCopy& operator=(const NewCopy&) = delete;

  // Puts the copy under the destination's name (a taken name by a rename over the file it
  // replaces) and hands it to `commits` for the next flush. Throws dos::IoError when that fails;
  // a copy not named by then goes.
  void Keep();
  // Removes the copy; a file it would have replaced stays as it was.
  void Discard();
  const std::string& Destination() const { return destination_; }

 private:
  // Names the file `destination_` by a temporary name and a rename over what the name holds.
  dos::Status PublishOver();

  std::string destination_;
  dos::CommitBatch* commits_;
  dos::File file_;  // unpublished until kept; closed once kept or discarded
};

// Renames the file to the path wanted or, when that name is taken, to NAME_1.EXT, NAME_2.EXT, ...
// beside it (the number before the last extension, so a ticket stays a ticket): nothing is
// overwritten. Returns the path taken. Throws dos::IoError when the rename fails for another
// reason or every name is taken.
std::string RenameToFreeName(const std::string& from, const std::string& wanted);

// CRC-32 of the whole file (0 for an empty one). Throws dos::IoError when it cannot be read.
uint32_t FileCrc32(const std::string& path);
// The same of an open file, read by absolute reads (its position stays).
uint32_t FileCrc32(dos::File& file);

}  // namespace fido
