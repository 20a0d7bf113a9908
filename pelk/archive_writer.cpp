/*
 * Adds files to an archive by writing a complete new one to a temporary file and renaming it over
 * the old. AddToArchive runs the steps for both formats: the old entries that stay, then the new
 * files, then finish, commit, close and rename. Bytes flow from a source, either a file or the old
 * archive's reader, into the sink that the output supplies. Errors travel as text, an empty one
 * meaning success, and the first one stops the steps that follow.
 */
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
#include "pelk/archive_output.h"
#include "pelk/archive_reader.h"
#include "pelk/lha_writer.h"

namespace pelk {
namespace {

constexpr size_t kCopyBlock = 64 * 1024;

struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using EntryPtr = std::unique_ptr<archive_entry, EntryDeleter>;

// The exception is built for its wording alone and is not thrown.
std::string FileError(const std::string& operation, const std::string& path, int code) {
  return dos::IoError(code, operation, path).what();
}

// ZIP through libarchive, which hands its bytes to the file.
class ZipOutput : public ArchiveOutput {
 public:
  ZipOutput() : archive_(archive_write_new()) {
    archive_write_set_format_zip(archive_);
    // Without this libarchive may pad the last block, leaving filler after the end of the ZIP.
    archive_write_set_bytes_in_last_block(archive_, 1);
  }
  ~ZipOutput() override { archive_write_free(archive_); }
  ZipOutput(const ZipOutput&) = delete;
  ZipOutput& operator=(const ZipOutput&) = delete;

  std::string Start(dos::File& file) override {
    // Set before the open, since WriteCallback reaches the file through this pointer.
    file_ = &file;
    if (archive_write_open(archive_, this, nullptr, &WriteCallback, nullptr) != ARCHIVE_OK) {
      return Failure();
    }
    return "";
  }
  std::string Add(archive_entry* entry, const Source& source) override {
    if (archive_write_header(archive_, entry) != ARCHIVE_OK) return Failure();
    std::string error;
    const int code = source([this, &error](const void* data, size_t size) {
      if (archive_write_data(archive_, data, size) < 0) {
        // The sink can hand back just a number, so libarchive's own text is kept aside here and
        // preferred once the source returns.
        error = Failure();
        return static_cast<int>(dos::kDiskWriteError);
      }
      return static_cast<int>(dos::kOk);
    });
    if (!error.empty()) return error;
    // No text was kept, so the source itself stopped. AddFile replaces this bare number with a
    // message naming the file when its read failed.
    if (code != dos::kOk) return "error " + std::to_string(code);
    // Completes the entry now, so that a failure is reported for it and not for the next one.
    if (archive_write_finish_entry(archive_) != ARCHIVE_OK) return Failure();
    return "";
  }
  std::string Finish() override {
    // Closing writes the ZIP's central directory, so its result matters as much as that of the
    // entries.
    if (archive_write_close(archive_) != ARCHIVE_OK) return Failure();
    return "";
  }

 private:
  static la_ssize_t WriteCallback(archive* a, void* self, const void* data, size_t size) {
    dos::File& file = *static_cast<ZipOutput*>(self)->file_;
    if (int code = file.Write(data, size).Code()) {
      // Leaves the file's error in the archive, where Failure() finds it after the libarchive call
      // that led here has failed.
      archive_set_error(a, code, "%s", FileError("write", file.PathText(), code).c_str());
      return -1;
    }
    return static_cast<la_ssize_t>(size);
  }
  std::string Failure() {
    const char* text = archive_error_string(archive_);
    return text != nullptr ? text : "cannot write the archive";
  }

  archive* archive_;
  dos::File* file_ = nullptr;
};

// The file's modification time for its entry; the packed time is local, as ZIP's is.
time_t ModificationTime(const dos::File& file) {
  uint32_t packed = 0;
  // An unreadable time does not stop the file from being added; its entry is dated at the epoch.
  if (!file.GetPackedTime(packed).Ok()) return 0;
  const fido::DateTimeRec t = fido::UnpackTime(packed);
  std::tm tm{};
  // A tm counts years from 1900 and months from 0, so May 2024 becomes 124 and 4.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.min;
  tm.tm_sec = t.sec;
  // Lets mktime work out whether summer time applied on that date; a fixed 0 would shift summer
  // files by an hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string AddFile(ArchiveOutput& output, const std::string& path) {
  dos::File in;
  if (int code = in.Open(path, dos::Access::kRead).Code()) return FileError("open", path, code);
  int64_t size = 0;
  // The size goes into the entry's header, which is written before any of the bytes are read.
  if (int code = in.Size(size).Code()) return FileError("size", path, code);
  EntryPtr entry(archive_entry_new());
  archive_entry_set_pathname(entry.get(), dos::NamePart(path).c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_size(entry.get(), size);
  archive_entry_set_mtime(entry.get(), ModificationTime(in), 0);
  std::vector<char> block(kCopyBlock);
  // Kept outside the source because a failed read and a failed sink both come back as a plain
  // code, and this variable tells them apart.
  int readError = dos::kOk;
  std::string error = output.Add(entry.get(), [&](const ArchiveOutput::Sink& sink) {
    size_t got = 0;
    // A successful read of 0 bytes is the end of the file; the source then returns kOk.
    while ((readError = in.Read(block.data(), block.size(), got).Code()) == dos::kOk && got > 0) {
      fido::ReleaseTimeSlice();
      if (int code = sink(block.data(), got)) return code;
    }
    return readError;
  });
  if (readError != dos::kOk) return FileError("read", path, readError);
  return error;
}

// The old entry's stored name is compared whole, the new file's without its folder, both in upper
// case. So "a.tic" gives way to "in/A.TIC", but "docs/a.tic" stays.
bool Replaced(const std::string& storedName, const std::vector<std::string>& files) {
  const std::string upper = fido::UpperText(storedName);
  for (const std::string& file : files) {
    if (fido::UpperText(dos::NamePart(file)) == upper) return true;
  }
  return false;
}

// Copies the old archive's entries that no new file replaces.
std::string CopyOldEntries(ArchiveOutput& output, const std::string& archivePath,
                           const std::vector<std::string>& files) {
  ArchiveReader reader;
  if (int code = reader.Open(archivePath)) return FileError("open", archivePath, code);
  archive_entry* entry = nullptr;
  while (reader.Next(entry)) {
    const char* name = archive_entry_pathname(entry);
    if (name != nullptr && Replaced(name, files)) continue;
    // The entry is copied by unpacking and packing again: the reader delivers plain bytes and the
    // output encodes them. The entry object stays the reader's and is not freed here.
    std::string error = output.Add(
        entry, [&reader](const ArchiveOutput::Sink& sink) { return reader.ReadData(sink); });
    if (!error.empty()) return error;
    // ReadData returns 0 on damage, so Add can succeed with an entry cut short. This check, with
    // the one after the loop, keeps such a copy from replacing the old archive.
    if (!reader.Damage().empty()) break;
  }
  if (!reader.Damage().empty()) return archivePath + ": " + reader.Damage();
  return "";
}

// The new archive is written beside the old one and renamed over it. The output goes before the
// file it writes into: a ZIP output given up on still flushes into it as it goes.
template <typename Output>
std::string AddToArchive(const std::string& archivePath, const std::vector<std::string>& files) {
  std::string directory = dos::DirectoryPart(archivePath);
  // A bare file name has no directory part, yet both CreateUnique and CommitDir need a folder to
  // work on.
  if (directory.empty()) directory = ".";
  dos::File file;
  std::string temporary;
  if (int code = file.CreateUnique(directory, temporary).Code()) {
    // Nothing has been created yet, so there is nothing to clean up.
    return FileError("create", directory, code);
  }
  Output output;
  std::string error = output.Start(file);
  // A missing archive is no error: the new one then holds just the given files.
  if (error.empty() && dos::Exists(archivePath)) error = CopyOldEntries(output, archivePath, files);
  for (size_t i = 0; error.empty() && i < files.size(); ++i) error = AddFile(output, files[i]);
  if (error.empty()) error = output.Finish();
  if (error.empty()) {
    // Committed before the rename, so that the archive's name does not come to stand for bytes
    // that have not reached the disk.
    if (const dos::Status committed = file.Commit(); !committed.Ok()) error = committed.Message();
  }
  if (error.empty()) {
    // A failed close still counts, because the old archive has not been touched up to this point.
    if (const dos::Status closed = file.Close(); !closed.Ok()) error = closed.Message();
  }
  if (error.empty()) {
    if (const dos::Status replaced = dos::Replace(temporary, archivePath); !replaced.Ok()) {
      error = replaced.Message();
    }
  }
  // The tickets are deleted once the archive lists them: its new name must last.
  if (error.empty()) {
    if (const dos::Status committed = dos::CommitDir(directory); !committed.Ok()) {
      // Returns at once, past the cleanup: the temporary file already bears the archive's name.
      // The caller gets an error although the new archive is in place.
      return committed.Message();
    }
  }
  // Reached with an error when the rename failed or was never tried, so only the temporary file
  // has to go.
  if (!error.empty()) {
    (void)file.Close();
    (void)dos::Delete(temporary);
  }
  return error;
}

}  // namespace

// An empty result means the new archive is in place and its folder committed.
std::string AddToZip(const std::string& archivePath, const std::vector<std::string>& files) {
  return AddToArchive<ZipOutput>(archivePath, files);
}

// Takes the same steps as AddToZip, with the old entries encoded afresh by LhaOutput.
std::string AddToLha(const std::string& archivePath, const std::vector<std::string>& files) {
  return AddToArchive<LhaOutput>(archivePath, files);
}

}  // namespace pelk
