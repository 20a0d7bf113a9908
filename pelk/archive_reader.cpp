/*
 * Reads archives through libarchive, which pulls its bytes from a dos::File by way of the read and
 * seek callbacks. A reader is opened once, then Next moves to an entry and ReadData drains it into
 * a sink. Damage is kept as text in the reader: once it is set, Next and Kind give nothing more,
 * and callers look at Damage() after their loop. ListArchive, InProcessKind and ExtractArchive
 * each open a reader of their own, and the last carries one byte budget through all the entries it
 * writes.
 */
#include "pelk/archive_reader.h"

#include <cstdio>

#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/time_slice.h"
#include "pelk/archive_entry_name.h"

namespace pelk {
namespace {

constexpr size_t kReadBlock = 64 * 1024;
// What the sink answers when the bytes pass the limit: no DOS error has this number.
constexpr int kOverLimit = -1;

}  // namespace

// No compression filter is enabled beside the formats, so an archive wrapped in gzip, say, is not
// looked into.
ArchiveReader::ArchiveReader() : archive_(archive_read_new()), buffer_(kReadBlock) {
  archive_read_support_format_zip(archive_);
  archive_read_support_format_rar(archive_);
  archive_read_support_format_rar5(archive_);
  archive_read_support_format_lha(archive_);
}

// The archive is freed in the body, while file_ and buffer_, which its callbacks use, still exist.
ArchiveReader::~ArchiveReader() { archive_read_free(archive_); }

int ArchiveReader::Open(const std::string& path) {
  if (int code = file_.Open(path, dos::Access::kRead).Code()) return code;
  archive_read_set_callback_data(archive_, this);
  archive_read_set_read_callback(archive_, &ReadCallback);
  // Being able to seek lets libarchive read a ZIP from the central directory at its end.
  archive_read_set_seek_callback(archive_, &SeekCallback);
  // A failure here does not change the returned code: the file did open, so callers must look at
  // Damage() as well.
  if (archive_read_open1(archive_) != ARCHIVE_OK) NoteDamage();
  return dos::kOk;
}

bool ArchiveReader::Next(archive_entry*& entry) {
  if (!damage_.empty()) return false;
  const int r = archive_read_next_header(archive_, &entry);
  if (r == ARCHIVE_EOF) return false;
  // libarchive's codes fall as they get worse, so a header that merely earns a warning still
  // yields its entry, while a failed or fatal one ends the walk.
  if (r < ARCHIVE_WARN) {
    NoteDamage();
    return false;
  }
  return true;
}

// ARCHIVE_EOF is positive and so passes the test against ARCHIVE_WARN, which lets an archive
// without entries still report its format.
std::optional<ArchiverKind> ArchiveReader::Kind() {
  if (!damage_.empty()) return std::nullopt;
  archive_entry* entry = nullptr;
  // The format is known once the first header (or the end of an empty archive) is read.
  if (archive_read_next_header(archive_, &entry) < ARCHIVE_WARN) return std::nullopt;
  // The mask drops the variant bits, so each sub-format counts as its family.
  switch (archive_format(archive_) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP: return ArchiverKind::kZip;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: return ArchiverKind::kRar;
    case ARCHIVE_FORMAT_LHA: return ArchiverKind::kLha;
    default: return std::nullopt;
  }
}

// The block belongs to libarchive and lasts until the next read, so a sink has to use it before
// returning. ReadData stops alike on 0 and -1 and then returns 0, which is why its callers check
// Damage() too.
int ArchiveReader::NextBlock(const void*& data, size_t& size) {
  la_int64_t offset = 0;
  const int r = archive_read_data_block(archive_, &data, &size, &offset);
  if (r == ARCHIVE_EOF) return 0;
  // A warning here is a bad CRC at the entry's end.
  if (r != ARCHIVE_OK) {
    NoteDamage();
    return -1;
  }
  return 1;
}

void ArchiveReader::NoteDamage() {
  const char* text = archive_error_string(archive_);
  // The fallback text keeps damage_ from staying empty, since empty means no damage.
  damage_ = text != nullptr && *text != '\0' ? text : "not a readable archive";
}

la_ssize_t ArchiveReader::ReadCallback(archive* a, void* self, const void** buffer) {
  auto* reader = static_cast<ArchiveReader*>(self);
  size_t got = 0;
  if (int code = reader->file_.Read(reader->buffer_.data(), reader->buffer_.size(), got).Code()) {
    // NoteDamage later picks this text up, so a disk error met while reading reaches the caller as
    // damage that names the file.
    archive_set_error(a, code, "read %s: %s", reader->file_.PathText().c_str(),
                      dos::ErrorText(code).c_str());
    return -1;
  }
  *buffer = reader->buffer_.data();
  // A count of 0 tells libarchive that the file has ended.
  return static_cast<la_ssize_t>(got);
}

la_int64_t ArchiveReader::SeekCallback(archive*, void* self, la_int64_t offset, int whence) {
  auto* reader = static_cast<ArchiveReader*>(self);
  dos::File& file = reader->file_;
  int64_t base = 0;
  if (whence == SEEK_CUR && !file.Tell(base).Ok()) return ARCHIVE_FATAL;
  if (whence == SEEK_END && !file.Size(base).Ok()) return ARCHIVE_FATAL;
  // For SEEK_SET base stays 0. With SEEK_END, an offset of -22 in a file of 1000 bytes gives 978.
  const int64_t target = base + offset;
  if (target < 0 || !file.Seek(target).Ok()) return ARCHIVE_FATAL;
  return target;
}

ArchiveListing ListArchive(const std::string& path) {
  ArchiveListing listing;
  ArchiveReader reader;
  dos::ThrowIfError(dos::StatusOf(reader.Open(path), "open", path));
  archive_entry* entry = nullptr;
  while (reader.Next(entry)) {
    const char* name = archive_entry_pathname(entry);
    // A hard link can carry the regular file type, so it has to be ruled out separately.
    listing.entries.push_back(
        {name != nullptr ? name : "",
         archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr,
         archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0});
  }
  listing.damage = reader.Damage();
  return listing;
}

std::optional<ArchiverKind> InProcessKind(const std::string& path) {
  ArchiveReader reader;
  dos::ThrowIfError(dos::StatusOf(reader.Open(path), "open", path));
  return reader.Kind();
}

namespace {

// Writes the current entry under a temporary name, then gives it its own (or a free one), so that
// a damaged entry never leaves half a file under a name. False when the entry was not whole or
// passed the limit (`budget`, the bytes still allowed, goes below 0).
bool ExtractEntry(ArchiveReader& reader, const std::string& targetDir, const std::string& name,
                  int64_t& budget, std::string& written) {
  std::string temporary;
  dos::File out;
  // Created in the target folder itself, so that giving it the final name is a rename within one
  // folder.
  dos::ThrowIfError(out.CreateUnique(targetDir, temporary));
  const int code = reader.ReadData([&out, &budget](const void* data, size_t size) {
    fido::ReleaseTimeSlice();
    // The block is charged before it is written, so the one that passes the limit never reaches
    // the file. A budget of exactly 0 is still within it.
    budget -= static_cast<int64_t>(size);
    if (budget < 0) return kOverLimit;
    return out.Write(data, size).Code();
  });
  // Closed before the delete or rename below, and its status counts because a write may fail as
  // late as this.
  const dos::Status closed = out.Close();
  if (code != dos::kOk || !closed.Ok() || !reader.Damage().empty()) {
    (void)dos::Delete(temporary);
    // Passing the limit and damage are ordinary outcomes reported by false; a failed write or
    // close throws, the write's code taking precedence.
    if (code != kOverLimit) {
      dos::ThrowIfError(code != dos::kOk ? dos::Status(code, "write", temporary) : closed);
    }
    return false;
  }
  try {
    written = dos::NamePart(fido::RenameToFreeName(temporary, targetDir + name));
  } catch (const dos::IoError&) {
    (void)dos::Delete(temporary);
    throw;
  }
  return true;
}

}  // namespace

UnpackResult ExtractArchive(const std::string& path, const std::string& targetDir,
                            const std::string& mask, int64_t limit) {
  UnpackResult result;
  ArchiveReader reader;
  dos::ThrowIfError(dos::StatusOf(reader.Open(path), "open", path));
  archive_entry* entry = nullptr;
  int64_t budget = limit;
  while (reader.Next(entry)) {
    fido::ReleaseTimeSlice();
    const char* stored = archive_entry_pathname(entry);
    if (stored == nullptr || archive_entry_filetype(entry) != AE_IFREG ||
        archive_entry_hardlink(entry) != nullptr) {
      continue;
    }
    const std::string name = SafeEntryName(stored);
    // An entry passed over here is never read by ReadData, so it costs nothing from the budget.
    if (name.empty() || !dos::MatchMask(name, mask)) continue;
    std::string written;
    if (ExtractEntry(reader, targetDir, name, budget, written)) {
      // RenameToFreeName may have altered the name, so the list takes what the folder really
      // holds.
      result.written.push_back(written);
    } else if (budget < 0) {
      // A false with budget left means damage, and the next call of Next then ends the loop.
      result.tooLarge = true;
      return result;
    }
  }
  result.damage = reader.Damage();
  return result;
}

}  // namespace pelk
