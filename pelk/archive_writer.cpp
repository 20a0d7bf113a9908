#include "pelk/archive_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>
#include <memory>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/date_time.h"
#include "fidoutil/text.h"
#include "fidoutil/time_slice.h"
#include "pelk/archive_reader.h"

namespace pelk {
namespace {

constexpr size_t kCopyBlock = 64 * 1024;

struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using EntryPtr = std::unique_ptr<archive_entry, EntryDeleter>;

std::string FileError(const std::string& operation, const std::string& path, int code) {
  return dos::IoError(code, operation, path).what();
}

// The new archive, written through the platform layer.
class ZipWriter {
 public:
  ZipWriter() : archive_(archive_write_new()) {
    archive_write_set_format_zip(archive_);
    archive_write_set_bytes_in_last_block(archive_, 1);
  }
  ~ZipWriter() { archive_write_free(archive_); }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  std::string Open(const std::string& directory, std::string& path) {
    if (int code = file_.CreateUnique(directory, path).Code()) {
      return FileError("create", directory, code);
    }
    if (archive_write_open(archive_, this, nullptr, &WriteCallback, nullptr) != ARCHIVE_OK) {
      return Failure();
    }
    return "";
  }
  // Writes the header, then the bytes the source yields (a callable filling a sink).
  template <typename Source>
  std::string Add(archive_entry* entry, Source source) {
    if (archive_write_header(archive_, entry) != ARCHIVE_OK) return Failure();
    std::string error;
    const int code = source([this, &error](const void* data, size_t size) {
      if (archive_write_data(archive_, data, size) < 0) {
        error = Failure();
        return static_cast<int>(dos::kDiskWriteError);
      }
      return static_cast<int>(dos::kOk);
    });
    if (!error.empty()) return error;
    if (code != dos::kOk) return "error " + std::to_string(code);
    if (archive_write_finish_entry(archive_) != ARCHIVE_OK) return Failure();
    return "";
  }
  std::string Close() {
    if (archive_write_close(archive_) != ARCHIVE_OK) return Failure();
    if (int code = file_.Commit().Code()) return FileError("commit", file_.PathText(), code);
    if (int code = file_.Close().Code()) return FileError("close", file_.PathText(), code);
    return "";
  }
  void Abandon() { (void)file_.Close(); }

 private:
  static la_ssize_t WriteCallback(archive* a, void* self, const void* data, size_t size) {
    auto* writer = static_cast<ZipWriter*>(self);
    if (int code = writer->file_.Write(data, size).Code()) {
      archive_set_error(a, code, "%s", FileError("write", writer->file_.PathText(), code).c_str());
      return -1;
    }
    return static_cast<la_ssize_t>(size);
  }
  std::string Failure() {
    const char* text = archive_error_string(archive_);
    return text != nullptr ? text : "cannot write the archive";
  }

  archive* archive_;
  dos::File file_;
};

// The file's modification time for its entry; the packed time is local, as ZIP's is.
time_t ModificationTime(const dos::File& file) {
  uint32_t packed = 0;
  if (!file.GetPackedTime(packed).Ok()) return 0;
  const fido::DateTimeRec t = fido::UnpackTime(packed);
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.min;
  tm.tm_sec = t.sec;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string AddFile(ZipWriter& writer, const std::string& path) {
  dos::File in;
  if (int code = in.Open(path, dos::Access::kRead).Code()) return FileError("open", path, code);
  int64_t size = 0;
  if (int code = in.Size(size).Code()) return FileError("size", path, code);
  EntryPtr entry(archive_entry_new());
  archive_entry_set_pathname(entry.get(), dos::NamePart(path).c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_size(entry.get(), size);
  archive_entry_set_mtime(entry.get(), ModificationTime(in), 0);
  std::vector<char> block(kCopyBlock);
  int readError = dos::kOk;
  std::string error = writer.Add(entry.get(), [&](auto sink) {
    size_t got = 0;
    while ((readError = in.Read(block.data(), block.size(), got).Code()) == dos::kOk && got > 0) {
      fido::ReleaseTimeSlice();
      if (int code = sink(block.data(), got)) return code;
    }
    return readError;
  });
  if (readError != dos::kOk) return FileError("read", path, readError);
  return error;
}

bool Replaced(const std::string& storedName, const std::vector<std::string>& files) {
  const std::string upper = fido::UpperText(storedName);
  for (const std::string& file : files) {
    if (fido::UpperText(dos::NamePart(file)) == upper) return true;
  }
  return false;
}

// Copies the old archive's entries that no new file replaces.
std::string CopyOldEntries(ZipWriter& writer, const std::string& archivePath,
                           const std::vector<std::string>& files) {
  ArchiveReader reader;
  if (int code = reader.Open(archivePath)) return FileError("open", archivePath, code);
  archive_entry* entry = nullptr;
  while (reader.Next(entry)) {
    const char* name = archive_entry_pathname(entry);
    if (name != nullptr && Replaced(name, files)) continue;
    std::string error = writer.Add(entry, [&reader](auto sink) { return reader.ReadData(sink); });
    if (!error.empty()) return error;
    if (!reader.Damage().empty()) break;
  }
  if (!reader.Damage().empty()) return archivePath + ": " + reader.Damage();
  return "";
}

}  // namespace

std::string AddToZip(const std::string& archivePath, const std::vector<std::string>& files) {
  std::string directory = dos::DirectoryPart(archivePath);
  if (directory.empty()) directory = ".";
  ZipWriter writer;
  std::string temporary;
  std::string error = writer.Open(directory, temporary);
  if (!error.empty()) return error;
  if (dos::Exists(archivePath)) error = CopyOldEntries(writer, archivePath, files);
  for (size_t i = 0; error.empty() && i < files.size(); ++i) error = AddFile(writer, files[i]);
  if (error.empty()) error = writer.Close();
  if (error.empty()) {
    if (const dos::Status replaced = dos::Replace(temporary, archivePath); !replaced.Ok()) {
      error = replaced.Message();
    }
  }
  // The tickets are deleted once the archive lists them: its new name must last.
  if (error.empty()) {
    if (const dos::Status committed = dos::CommitDir(directory); !committed.Ok()) {
      return committed.Message();
    }
  }
  if (!error.empty()) {
    writer.Abandon();
    (void)dos::Delete(temporary);
  }
  return error;
}

}  // namespace pelk
