/*
 * Writes an archive at offsets kept in end_, into a file the caller lends: Start first, Add for
 * each entry, Finish last. An entry's bytes stream through a callback, so their size and CRC are
 * known only after they are written; Add therefore puts down a provisional header and overwrites
 * it in place. Results are error texts, with an empty string for success.
 */
#include "pelk/lha_writer.h"

#include <limits>

#include "dos/errors.h"
#include "dos/path.h"
#include "fidoutil/byte_codec.h"
#include "pelk/lha_format.h"

namespace pelk {
namespace {

// Level-2 headers count their length in 16 bits.
constexpr size_t kMaxHeaderSize = std::numeric_limits<uint16_t>::max();

// Clamps to the unsigned 32-bit range: times before 1970 become 0 and those past early 2106 the
// largest value, instead of wrapping.
uint32_t UnixTime(time_t t) {
  if (t < 0) return 0;
  if (t > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(t);
}

// The level-2 header of a stored entry: its name, its modification time (Unix, UTC), the size
// and CRC-16 of its bytes.
std::string EntryHeader(const std::string& name, uint32_t modified, uint32_t size,
                           uint16_t dataCrc) {
  const size_t nameHeaderSize = lha::kFileNameHeaderOverhead + name.size();
  size_t headerSize = lha::kFixedHeaderSize + lha::kCommonHeaderSize + nameHeaderSize;
  // With 26 + 5 + 3 bytes besides the name, a name of 222 characters gives 256 (0100h), whose low
  // byte is 0; the padding makes it 257.
  const bool padded = (headerSize & 0xFF) == 0;
  if (padded) ++headerSize;
  fido::ByteWriter h;
  h.U16(static_cast<uint16_t>(headerSize));
  h.Bytes(lha::kStoredMethod);
  h.U32(size);  // packed: stored as it is
  h.U32(size);
  h.U32(modified);
  h.U8(lha::kReservedAttribute);
  h.U8(lha::kHeaderLevel);
  h.U16(dataCrc);
  h.U8(lha::kMadeOnUnix);
  h.U16(static_cast<uint16_t>(lha::kCommonHeaderSize));
  h.U8(lha::kCommonHeader);
  const size_t headerCrcAt = h.Size();
  h.U16(0);  // the header's CRC is taken with this field 0
  h.U16(static_cast<uint16_t>(nameHeaderSize));
  h.U8(lha::kFileNameHeader);
  h.Bytes(name);
  h.U16(0);  // no further extended header
  if (padded) h.U8(0);
  // Taken last, since it covers the padding byte as well.
  h.PatchU16(headerCrcAt, lha::Crc16(h.Data()));
  return h.Take();
}

}  // namespace

std::string LhaOutput::Start(dos::File& file) {
  file_ = &file;
  end_ = 0;
  return "";
}

std::string LhaOutput::Add(archive_entry* entry, const Source& source) {
  // Folders and links of an old archive made elsewhere: pelk never unpacks them.
  if (archive_entry_filetype(entry) != AE_IFREG) return "";
  const char* stored = archive_entry_pathname(entry);
  const std::string name = dos::NamePart(stored != nullptr ? stored : "");
  const uint32_t modified = UnixTime(archive_entry_mtime(entry));
  // The header's length depends on the name alone, so the final header fills exactly the bytes
  // this one takes.
  std::string header = EntryHeader(name, modified, 0, 0);
  if (header.size() > kMaxHeaderSize) return "the name " + name + " is too long for LHA";

  const int64_t headerAt = end_;
  if (const dos::Status written = file_->WriteAt(headerAt, header.data(), header.size());
      !written.Ok()) {
    return written.Message();
  }
  end_ += static_cast<int64_t>(header.size());
  uint64_t size = 0;
  uint16_t crc = 0;
  dos::Status failed;
  bool tooLarge = false;
  const int code = source([&](const void* data, size_t n) {
    // Counted before writing, so the block that would pass 4294967295 bytes is not written.
    size += n;
    if (size > std::numeric_limits<uint32_t>::max()) {
      tooLarge = true;
      return static_cast<int>(dos::kDiskWriteError);
    }
    crc = lha::Crc16({static_cast<const char*>(data), n}, crc);
    failed = file_->WriteAt(end_, data, n);
    end_ += static_cast<int64_t>(n);
    return failed.Code();
  });
  // Failures on the writing side are tested before the source's code, or they could be reported as
  // errors in reading.
  if (tooLarge) return name + " is larger than the 4 GiB an LHA entry holds";
  if (!failed.Ok()) return failed.Message();
  if (code != dos::kOk) return "error " + std::to_string(code) + " reading " + name;

  header = EntryHeader(name, modified, static_cast<uint32_t>(size), crc);
  if (const dos::Status written = file_->WriteAt(headerAt, header.data(), header.size());
      !written.Ok()) {
    return written.Message();
  }
  return "";
}

std::string LhaOutput::Finish() {
  const char end = static_cast<char>(lha::kEndOfArchive);
  // With no entries stored, end_ is still 0 and this byte is the whole archive.
  if (const dos::Status written = file_->WriteAt(end_, &end, 1); !written.Ok()) {
    return written.Message();
  }
  return "";
}

}  // namespace pelk
