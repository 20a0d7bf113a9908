// An open DOS file: access and sharing modes, positioned and absolute reads and writes, byte-range
// locks, deny-write, commit. Move-only; the destructor closes. A failure answers a Status naming
// its operation ("open", "create", "read", "write", "seek", "size", "lock", "commit", "close", ...)
// and the DOS path the file was opened with (for CreateUnique, "create a file in" the directory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/status.h"

namespace dos {

enum class Access { kRead, kWrite, kReadWrite };

// DOS sharing modes. Deny-none is the default; deny-write is an OFD lock on a fixed range past any
// data of the file, exclusive when the open writes, shared when it only reads: two deny-write
// opens of one file exclude each other unless both only read (as on DOS), while opens that deny
// nothing go on. The other modes are accepted and act as deny-none.
enum class Share { kDenyNone, kDenyWrite, kCompat };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file (never a directory: kAccessDenied). kDenyWrite fails with
  // kSharingViolation (32) while another open file holds it.
  Status Open(const std::string& path, Access access, Share share = Share::kDenyNone);
  // Creates the file, or truncates the existing one (a name differing only in case is that file);
  // opened for reading and writing.
  Status Create(const std::string& path);
  // As Create, unless the path names the very file `source` was opened as (its name resolved the
  // same way, whatever the case or spelling): then that file is left alone, nothing is opened and
  // `isSource` is set. Copying a file onto itself would empty it before reading it.
  Status CreateUnlessSource(const std::string& path, const File& source, bool& isSource);
  // Opens for writing at the end, creating the file when missing. Every write lands at the end,
  // even while another program appends to the same file (a shared log).
  Status OpenAppend(const std::string& path);
  // Creates the file only when no file of that name exists (kFileExists otherwise).
  Status CreateNew(const std::string& path);
  // Creates a file with a new unique name in the directory (mkstemp-style: a temporary's name of
  // this process, temporary_files.h, created exclusively); `path` receives the directory text,
  // its separator and the name.
  Status CreateUnique(const std::string& directory, std::string& path);
  // Creates a file in the directory that takes its name only when Publish gives it one, once it
  // is written whole, opened for reading and writing ("create a file in" the directory). Where
  // the file system allows it the file has no name at all until then (O_TMPFILE), so a run that
  // stops meanwhile leaves nothing behind; elsewhere it has a temporary's name of this process
  // (CreateUnique), which the next run removes. Until it is published, operations name the file
  // by the directory.
  Status CreateUnpublished(const std::string& directory);
  // Names a file made by CreateUnpublished `path` and keeps it open under that name. A name that
  // is taken, in any case, is never replaced: kAccessDenied (5), as Rename answers, and the file
  // stays unpublished for the caller to try another name. "create" on the path.
  Status Publish(const std::string& path);
  // Whether the file was made by CreateUnpublished and has no name of its own yet.
  bool IsUnpublished() const { return unpublished_; }

  // Reads up to n bytes at the current position; `got` < n only at the end of the file.
  Status Read(void* buffer, size_t n, size_t& got);
  // Reads exactly n bytes or fails with kReadPastEnd (100).
  Status ReadExact(void* buffer, size_t n);
  // Writes all n bytes at the current position; a short write is kDiskWriteError (101).
  Status Write(const void* buffer, size_t n);
  // Absolute reads and writes; they leave the current position alone.
  Status ReadAt(int64_t offset, void* buffer, size_t n, size_t& got);
  Status WriteAt(int64_t offset, const void* buffer, size_t n);

  // Copies the rest of `source` (from its position to its end) to this file at its position, both
  // positions moving on; `copied` receives the bytes copied. The kernel copies where the file
  // systems allow it (no trip through user memory), else the bytes are read and written. A short
  // write is kDiskWriteError (101), as with Write. A failure is "read" of the source or "write" of
  // this file.
  Status CopyFrom(File& source, int64_t& copied);

  Status Seek(int64_t position);
  Status SeekToEnd(int64_t* newPosition = nullptr);
  Status Tell(int64_t& position) const;
  Status Size(int64_t& size) const;
  // Sets the length (cuts, or extends with zero bytes).
  Status Truncate(int64_t length);

  // Byte-range locks are open-file-description locks (F_OFD_SETLK): they belong to this open
  // file, as DOS locks belong to a handle, and closing another descriptor of the same file does
  // not drop them (the trap of classic fcntl locks). A conflict is kLockViolation (33). A file
  // open only for reading takes a shared lock (POSIX allows no other on it), which still keeps
  // writers' locks out. A length of 0 locks nothing.
  Status Lock(int64_t offset, int64_t length);
  Status Unlock(int64_t offset, int64_t length);

  // Makes the file's data durable now (fsync), whatever else is going on; code that commits many
  // files adds them to a CommitBatch instead.
  Status Commit();
  // Sets the file's modification time from a DOS packed date and time (local time).
  Status SetPackedTime(uint32_t packed);
  Status GetPackedTime(uint32_t& packed) const;

  // Closing a file that is not open does nothing and succeeds. Operations other than Close on a
  // file that is not open fail with kFileNotOpen (103). A file never published is discarded: it
  // keeps no name (its temporary one is deleted).
  Status Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Whether the name it was opened as still names this file (one device and inode): false once
  // another program has removed it or put another file in its place, and for a file not open.
  bool IsStillNamed() const;
  // The DOS path the file was opened with.
  const std::string& PathText() const { return path_; }

 private:
  friend class CommitBatch;  // keeps a handle of the file, its own or this one's

  // Closes this file, then opens the host path: the descriptor, or minus the errno.
  int OpenDescriptor(const std::string& hostPath, int flags);
  // Takes the result of OpenDescriptor as this file, with the checks of `share`.
  int Adopt(const std::string& dosPath, const std::string& hostPath, int fdOrError, int flags,
            Access access, Share share);
  // Passes the fault seam, then opens the resolved name with `flags` (which create).
  int CreateAt(const std::string& dosPath, const std::string& hostPath, int flags, Access access);
  // Write without passing the fault seam, for callers that passed it once already.
  int WriteAll(const void* buffer, size_t n);
  // Takes the descriptor out, the file closed without a close call.
  int Release();
  int fd_ = -1;
  Access access_ = Access::kRead;
  std::string path_;
  std::string hostPath_;  // the name it was opened as; of an unpublished one without a name, ""
  bool unpublished_ = false;
};

}  // namespace dos
