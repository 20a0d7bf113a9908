// Reading ZIP, RAR and LHA archives in process, through libarchive over a file opened by the
// platform layer.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dos/file.h"
#include "pelk/archive_kind.h"
#include "pelk/archive_listing.h"

namespace pelk {

// What unpacking did: the names written into the target folder, and what stopped it.
struct UnpackResult {
  std::vector<std::string> written;
  std::string damage;
  bool tooLarge = false;  // the entries came to more than the limit; the one that passed it is gone
};

// An open archive; not movable, since libarchive holds a pointer to it.
class ArchiveReader {
 public:
  ArchiveReader();
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Opens the archive; a file that cannot be opened is its DOS error, one libarchive cannot read
  // as an archive is kOk with Damage() set.
  int Open(const std::string& path);
  // The next entry; false at the end, or on damage (Damage() then says what).
  bool Next(archive_entry*& entry);
  // Passes the current entry's bytes, block by block, to the sink, which returns 0 or a code (a
  // DOS error, say) that ends the reading. Returns the sink's code; damage ends it with Damage()
  // set.
  template <typename Sink>
  int ReadData(Sink sink);
  const std::string& Damage() const { return damage_; }
  // ZIP, RAR or LHA as libarchive reads the file; none when it reads no archive of those. Reads
  // the first header, so call it on a reader just opened, instead of Next.
  std::optional<ArchiverKind> Kind();

 private:
  static la_ssize_t ReadCallback(archive*, void* self, const void** buffer);
  static la_int64_t SeekCallback(archive*, void* self, la_int64_t offset, int whence);
  int NextBlock(const void*& data, size_t& size);  // 1 data, 0 end, -1 damage
  void NoteDamage();

  archive* archive_ = nullptr;
  dos::File file_;
  std::vector<char> buffer_;
  std::string damage_;
};

template <typename Sink>
int ArchiveReader::ReadData(Sink sink) {
  const void* data = nullptr;
  size_t size = 0;
  while (NextBlock(data, size) > 0) {
    if (int code = sink(data, size)) return code;
  }
  return 0;
}

// The entries of the archive at the path.
ArchiveListing ListArchive(const std::string& path);

// ZIP, RAR or LHA when libarchive reads the file as one (its first header, wherever the archive's
// signature puts it, a self-extracting stub before it included); none for anything else. Throws
// dos::IoError when the file cannot be opened.
std::optional<ArchiverKind> InProcessKind(const std::string& path);

// Unpacks into the folder (ending in a separator), which should be a private one, every plain
// file whose safe name (SafeEntryName) matches the DOS mask; folder parts are dropped, links and
// folders never made, and a name the folder holds already is never replaced (the later entry of
// two is passed over). Each file is written under a temporary name and given its own when
// complete. Once more than `limit` bytes have come out the unpacking stops (tooLarge). Throws
// dos::IoError when the archive or the folder cannot be used.
UnpackResult ExtractArchive(const std::string& path, const std::string& targetDir,
                            const std::string& mask, int64_t limit);

}  // namespace pelk
