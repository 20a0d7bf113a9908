/*
 * Wraps file calls for message base files that several programs hold open at once. Opening,
 * reading and writing share one loop that repeats immediately on a sharing conflict, while range
 * locks have a loop of their own that sleeps between attempts. The by-name helpers build on these:
 * each opens, seeks, transfers and closes within one call, and answers the first failure as a
 * 16-bit code. PlaceWholeFile goes another way, writing aside and renaming, so that its target
 * appears complete or not at all.
 */
#include "msgbase/shared_file.h"

#include <algorithm>
#include <memory>
#include <new>
#include <thread>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"

namespace msgbase {

namespace {

// Another program holding the file is what a retry can outwait; DOS said 5, the platform layer
// says 32 for a deny-write holder.
bool IsSharingConflict(int code) {
  return code == dos::kAccessDenied || code == dos::kSharingViolation;
}

template <typename Operation>
dos::Status WithRetry(Operation operation) {
  dos::Status status = operation();
  // The call above is the first attempt, so the operation runs at most kRetryCount times in all. A
  // code that is no sharing conflict ends the loop at once.
  for (int attempt = 1; attempt < kRetryCount && IsSharingConflict(status.Code()); ++attempt) {
    status = operation();
  }
  return status;
}

// The platform answers "no locks here" with code 1; single-user systems then run without locks.
uint16_t LockResult(int code) {
  return code == dos::kInvalidFunction ? 0 : static_cast<uint16_t>(code);
}

dos::Access AccessOf(OpenMode mode) {
  return mode == OpenMode::kReadDenyNone ? dos::Access::kRead : dos::Access::kReadWrite;
}

// Opens an existing file read/write, or creates it when missing; never truncates.
int OpenOrCreate(dos::File& file, const std::string& name) {
  if (!FileExistsByName(name)) return file.Create(name).Code();
  return ResetRetry(file, name, OpenMode::kReadWriteDenyNone).Code();
}

// Closes the file and answers the first failure: `code` when it is one, else the close's.
int CloseKeepingFirst(dos::File& file, int code) {
  // The close runs even after a failure, so the handle is released, but its code must not hide the
  // one that explains what went wrong.
  int closeCode = file.Close().Code();
  return code != 0 ? code : closeCode;
}

}  // namespace

dos::Status ResetRetry(dos::File& file, const std::string& name, OpenMode mode) {
  return WithRetry([&] { return file.Open(name, AccessOf(mode)); });
}

dos::Status ReadRetry(dos::File& file, void* buffer, size_t count, size_t& done) {
  done = 0;
  return WithRetry([&] { return file.Read(buffer, count, done); });
}

dos::Status WriteRetry(dos::File& file, const void* buffer, size_t count) {
  return WithRetry([&] { return file.Write(buffer, count); });
}

dos::Status SeekChecked(dos::File& file, int64_t position) { return file.Seek(position); }

// Only a lock violation is waited out; other codes return at once. With 150 attempts there are 149
// pauses of 100 ms, so a caller can be held here for about 14.9 seconds.
uint16_t LockRangeRetry(dos::File& file, int64_t offset, int64_t length) {
  int code = file.Lock(offset, length).Code();
  for (int attempt = 1; attempt < kRetryCount && code == dos::kLockViolation; ++attempt) {
    std::this_thread::sleep_for(kLockRetryDelay);
    code = file.Lock(offset, length).Code();
  }
  return LockResult(code);
}

uint16_t LockRange(dos::File& file, int64_t offset, int64_t length) {
  return LockResult(file.Lock(offset, length).Code());
}

uint16_t UnlockRange(dos::File& file, int64_t offset, int64_t length) {
  return LockResult(file.Unlock(offset, length).Code());
}

dos::Status CommitFile(dos::File& file, dos::CommitBatch* commits) {
  if (commits != nullptr) return commits->Add(file);
  return file.Commit();
}

bool FileExistsByName(const std::string& name) {
  return dos::Exists(name) && !dos::IsDirectory(name);
}

int64_t FileSizeByName(const std::string& name) {
  int64_t size = 0;
  return dos::FileSize(name, size).Ok() ? size : -1;
}

uint16_t ReadFileAt(const std::string& name, void* buffer, size_t count, int64_t position) {
  // The check comes first so that a missing file, or a directory of that name, answers
  // kMissingFile. A file that vanishes after it gives the open's own code instead.
  if (!FileExistsByName(name)) return kMissingFile;
  dos::File file;
  int code = ResetRetry(file, name, OpenMode::kReadDenyNone).Code();
  if (code != 0) return static_cast<uint16_t>(code);
  code = file.Seek(position).Code();
  if (code == 0) {
    size_t done = 0;
    code = ReadRetry(file, buffer, count, done).Code();
    if (code == 0 && done < count) code = dos::kReadPastEnd;
  }
  return static_cast<uint16_t>(CloseKeepingFirst(file, code));
}

uint16_t WriteFileAt(const std::string& name, const void* buffer, size_t count, int64_t position) {
  dos::File file;
  int code = OpenOrCreate(file, name);
  if (code != 0) return static_cast<uint16_t>(code);
  code = file.Seek(position).Code();
  // With count 0 the buffer is not touched and may be null.
  if (code == 0 && count > 0) code = WriteRetry(file, buffer, count).Code();
  return static_cast<uint16_t>(CloseKeepingFirst(file, code));
}

uint16_t ExtendFile(const std::string& name, int64_t length) {
  constexpr size_t kBlock = 8000;
  // The trailing () zeroes the block, and nothrow turns a lack of memory into a code instead of an
  // exception. Allocating before the open means that this failure leaves no new file behind.
  std::unique_ptr<uint8_t[]> zeros(new (std::nothrow) uint8_t[kBlock]());
  if (!zeros) return kNoBufferMemory;
  dos::File file;
  int code = OpenOrCreate(file, name);
  if (code != 0) return static_cast<uint16_t>(code);
  int64_t size = 0;
  code = file.SeekToEnd(&size).Code();
  while (code == 0 && size < length) {
    // Growing 3 bytes to 20001 writes 8000, 8000 and 3998 zeros. A file already long enough skips
    // the loop and is never shortened.
    size_t n = static_cast<size_t>(std::min<int64_t>(kBlock, length - size));
    code = WriteRetry(file, zeros.get(), n).Code();
    size += static_cast<int64_t>(n);
  }
  return static_cast<uint16_t>(CloseKeepingFirst(file, code));
}

// Finds the name by really creating a file and deleting it again, so the name is free but not
// reserved when this returns.
dos::Status UniqueTempName(const std::string& directory, std::string& name) {
  name.clear();
  std::string dir = directory;
  dos::AddSeparator(dir);
  dos::File file;
  std::string path;
  if (dos::Status s = file.CreateUnique(dir, path); !s.Ok()) return s;
  if (dos::Status s = file.Close(); !s.Ok()) return s;
  if (dos::Status s = dos::Delete(path); !s.Ok()) return s;
  name = path;
  return dos::Status();
}

dos::Status PlaceWholeFile(const std::string& folder, const std::string& name,
                           const std::string& bytes) {
  const std::string where = folder.empty() ? "." : folder;
  if (dos::Status committed = dos::CommitDir(where); !committed.Ok()) return committed;
  dos::File file;
  std::string aside;
  dos::Status placed = file.CreateUnique(where, aside);
  if (!placed.Ok()) return placed;
  placed = file.Write(bytes.data(), bytes.size());
  // The bytes must be durable before the rename; otherwise a power cut could leave the final name
  // on a file whose data never reached the disk.
  if (placed.Ok()) placed = file.Commit();
  if (dos::Status closed = file.Close(); placed.Ok()) placed = closed;
  if (placed.Ok()) placed = dos::Rename(aside, name);
  if (!placed.Ok()) {
    (void)dos::Delete(aside);
    // Existence decides here, whichever step failed: a file already under the name counts as
    // success, and its contents are not compared with `bytes`.
    return FileExistsByName(name) ? dos::Status() : placed;
  }
  return dos::CommitDir(where);
}

bool MakePath(const std::string& path) {
  std::string dir = path;
  dos::AddSeparator(dir);
  if (!dos::IsDirectory(dir)) {
    // Each level in turn; a separator right after a drive's ":" names no directory.
    for (size_t i = 1; i < dir.size(); ++i) {
      // "one/two/" makes "one" and then "one/two"; the separator added above is what gets the last
      // level made. Results are ignored because levels that already exist fail too, and the final
      // IsDirectory gives the verdict.
      if (dos::IsSeparator(dir[i]) && dir[i - 1] != ':') (void)dos::MakeDir(dir.substr(0, i));
    }
  }
  return dos::IsDirectory(dir);
}

}  // namespace msgbase
