/*
 * Backs an open DOS file with one POSIX descriptor. An opening method first resolves the DOS path
 * to a host name, then OpenDescriptor closes what the object held and opens anew, and Adopt checks
 * the result before it fills the fields. From then on fd_ is the state the operations test before
 * they touch the host, with -1 meaning closed. The int helpers answer bare codes, and the public
 * methods join these to an operation and a path in a Status. Host calls go through Os() and report
 * through errno, so errno has to be read before the next call.
 */
#include "dos/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "dos/errors.h"
#include "dos/os_calls.h"
#include "dos/packed_time.h"
#include "dos/path.h"
#include "dos/temporary_files.h"

namespace dos {

namespace {

// Deny-write is a lock on one byte here, beyond any offset a file of this system reaches and
// beyond every byte-range lock the message bases take, so it meets only other deny-write locks.
constexpr off_t kDenyWriteOffset = 0x7FFF000000000000;
constexpr off_t kDenyWriteLength = 1;

// Tries an open-file-description lock; 0 or the errno. Classic fcntl locks belong to the process:
// a second open of the same file in this process would not conflict with them, and closing any
// descriptor of the file would drop them all. OFD locks belong to the open file, as DOS locks
// belong to a handle, so two File objects of one process exclude each other as two programs do.
int SetOfdLock(int fd, short type, off_t offset, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  // The kernel refuses an OFD lock request with EINVAL unless l_pid is 0.
  lock.l_pid = 0;
  return Os().setLock(fd, &lock) == 0 ? 0 : errno;
}

// Call it straight after the failed call; another call in between may overwrite errno.
int LastError() { return ErrnoToDos(errno); }

}  // namespace

// A failure of the close is lost here, so a caller that must know of it calls Close first.
File::~File() { (void)Close(); }

// The source ends with fd_ at -1 and its unpublished mark cleared, so its destructor neither
// closes the descriptor nor deletes the file that now belongs here.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      access_(other.access_),
      path_(std::move(other.path_)),
      hostPath_(std::move(other.hostPath_)),
      unpublished_(std::exchange(other.unpublished_, false)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close its own file.
  if (this != &other) {
    (void)Close();
    fd_ = std::exchange(other.fd_, -1);
    access_ = other.access_;
    path_ = std::move(other.path_);
    hostPath_ = std::move(other.hostPath_);
    unpublished_ = std::exchange(other.unpublished_, false);
  }
  return *this;
}

// Closing first also drops this object's own locks, so reopening the same file with deny-write
// does not collide with itself. The price is that the former file is gone even when the new open
// fails.
int File::OpenDescriptor(const std::string& hostPath, int flags) {
  (void)Close();
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of programs started later, where a copy would hold the
    // open file and its locks alive. The mode counts only when the flags create a file, and the
    // umask cuts it.
    fd = Os().open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd >= 0 ? fd : -errno;
}

// Expects fd_ to be -1 already, as OpenDescriptor leaves it, or the old descriptor would leak.
// Until the fields are set at the end nothing owns fd, so each failing branch after the open
// closes it itself. An ENOENT, 2, arrives as -2 and is negated back before it is translated.
int File::Adopt(const std::string& dosPath, const std::string& hostPath, int fdOrError,
                int flags, Access access, Share share) {
  if (fdOrError < 0) return HostErrorToDos(-fdOrError, hostPath);
  const int fd = fdOrError;
  // DOS opens no directory. One opened for writing fails in open itself, so only a read-only
  // open needs the look.
  struct stat st;
  // O_RDONLY is 0 on Linux, so it cannot be tested as a bit: the access mode has to be masked out
  // and compared.
  if ((flags & O_ACCMODE) == O_RDONLY && (Os().fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    Os().close(fd);
    return kAccessDenied;
  }
  if (share == Share::kDenyWrite) {
    // Opens that only read share the range, so two readers that deny writing both go on, as
    // on DOS; an open that writes holds it alone.
    short type = access == Access::kRead ? F_RDLCK : F_WRLCK;
    int err = SetOfdLock(fd, type, kDenyWriteOffset, kDenyWriteLength);
    if (err != 0) {
      Os().close(fd);
      // POSIX lets a lock conflict be reported as either of these two errnos.
      return err == EAGAIN || err == EACCES ? kSharingViolation : ErrnoToDos(err);
    }
  }
  fd_ = fd;
  access_ = access;
  path_ = dosPath;
  hostPath_ = hostPath;
  return kOk;
}

int File::CreateAt(const std::string& dosPath, const std::string& hostPath, int flags,
                   Access access) {
  return Adopt(dosPath, hostPath, OpenDescriptor(hostPath, flags), flags, access,
               Share::kDenyNone);
}

Status File::Open(const std::string& path, Access access, Share share) {
  std::string host;
  // A path that does not resolve returns before OpenDescriptor, so a file this object already had
  // open stays open. The creating methods behave the same way.
  if (int code = ExactHostPath(path, host).Code()) return Status(code, "open", path);
  const int flags =
      access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
  int fd = -1;
  // The lambda speaks two forms: fd keeps the descriptor or the negative errno for Adopt, while
  // CallExactFirst gets 0 or the positive errno.
  CallExactFirst(path, host, [&](const std::string& name) {
    fd = OpenDescriptor(name, flags);
    return fd < 0 ? -fd : 0;
  });
  return StatusOf(Adopt(path, host, fd, flags, access, share), "open", path);
}

Status File::Create(const std::string& path) {
  std::string host;
  if (int code = HostPathForCreate(path, host).Code()) return Status(code, "create", path);
  return StatusOf(CreateAt(path, host, O_RDWR | O_CREAT | O_TRUNC, Access::kReadWrite), "create",
                  path);
}

Status File::CreateUnlessSource(const std::string& path, const File& source, bool& isSource) {
  isSource = false;
  std::string host;
  if (int code = HostPathForCreate(path, host).Code()) return Status(code, "create", path);
  // Close leaves hostPath_ filled, so IsOpen is needed to keep a closed source from matching. The
  // comparison must come before CreateAt, because O_TRUNC empties the file during the open.
  if (source.IsOpen() && host == source.hostPath_) {
    isSource = true;
    return Status();
  }
  return StatusOf(CreateAt(path, host, O_RDWR | O_CREAT | O_TRUNC, Access::kReadWrite), "create",
                  path);
}

// With O_APPEND the kernel moves to the end and writes in one step. On Linux that goes for WriteAt
// as well, whatever offset it is given.
Status File::OpenAppend(const std::string& path) {
  std::string host;
  if (int code = HostPathForCreate(path, host).Code()) return Status(code, "open", path);
  return StatusOf(CreateAt(path, host, O_WRONLY | O_CREAT | O_APPEND, Access::kWrite), "open",
                  path);
}

// O_EXCL makes the look and the creation one step, so of two programs creating the same name only
// one succeeds.
Status File::CreateNew(const std::string& path) {
  std::string host;
  if (int code = HostPathForCreate(path, host).Code()) return Status(code, "create", path);
  return StatusOf(CreateAt(path, host, O_RDWR | O_CREAT | O_EXCL, Access::kReadWrite), "create",
                  path);
}

Status File::CreateUnique(const std::string& directory, std::string& path) {
  std::string prefix = directory;
  AddSeparator(prefix);
  constexpr int kAttempts = 100;
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL;
  // Starting as "exists" lets the loop begin; it repeats only while the name tried was taken.
  // Success or another error ends it, and after 100 taken names kFileExists is the answer. `path`
  // is set only on success.
  int code = kFileExists;
  for (int attempt = 0; attempt < kAttempts && code == kFileExists; ++attempt) {
    std::string candidate = prefix + NewTemporaryName();
    std::string host;
    if ((code = HostPathForCreate(candidate, host).Code()) != kOk) break;
    code = Adopt(candidate, host, OpenDescriptor(host, kFlags), kFlags, Access::kReadWrite,
                 Share::kDenyNone);
    if (code == kOk) path = candidate;
  }
  return StatusOf(code, "create a file in", directory);
}

Status File::Read(void* buffer, size_t n, size_t& got) {
  got = 0;
  if (fd_ < 0) return Status(kFileNotOpen, "read", path_);
  char* out = static_cast<char*>(buffer);
  // One read may bring fewer bytes than asked, so 10 bytes can come as 4 and then 6. After an
  // error `got` still tells how many arrived before it.
  while (got < n) {
    ssize_t r = Os().read(fd_, out + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status(LastError(), "read", path_);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return Status();
}

// On kReadPastEnd the bytes up to the end are already in the buffer and the position has moved
// past them.
Status File::ReadExact(void* buffer, size_t n) {
  size_t got = 0;
  if (Status status = Read(buffer, n, got); !status.Ok()) return status;
  return got == n ? Status() : Status(kReadPastEnd, "read", path_);
}

Status File::Write(const void* buffer, size_t n) {
  if (fd_ < 0) return Status(kFileNotOpen, "write", path_);
  // This comes after the test of fd_, so an empty write to a closed file still fails.
  if (n == 0) return Status();
  return StatusOf(WriteAll(buffer, n), "write", path_);
}

// Needs an open fd_, which its callers have tested. After a failure the bytes already written stay
// in the file.
int File::WriteAll(const void* buffer, size_t n) {
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < n) {
    ssize_t r = Os().write(fd_, in + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    // Going on after a write of nothing could loop forever.
    if (r == 0) return kDiskWriteError;
    done += static_cast<size_t>(r);
  }
  return kOk;
}

Status File::ReadAt(int64_t offset, void* buffer, size_t n, size_t& got) {
  got = 0;
  if (fd_ < 0) return Status(kFileNotOpen, "read", path_);
  char* out = static_cast<char*>(buffer);
  while (got < n) {
    // Both the target and the offset advance by `got`: of 8 bytes asked at 100, if 3 arrive, the
    // next call asks for 5 at 103.
    ssize_t r = Os().pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status(LastError(), "read", path_);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return Status();
}

// Writing past the end is allowed and leaves a gap that reads as zeros.
Status File::WriteAt(int64_t offset, const void* buffer, size_t n) {
  if (fd_ < 0) return Status(kFileNotOpen, "write", path_);
  if (n == 0) return Status();
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < n) {
    ssize_t r = Os().pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status(LastError(), "write", path_);
    }
    if (r == 0) return Status(kDiskWriteError, "write", path_);
    done += static_cast<size_t>(r);
  }
  return Status();
}

Status File::CopyFrom(File& source, int64_t& copied) {
  copied = 0;
  if (source.fd_ < 0) return Status(kFileNotOpen, "read", source.path_);
  if (fd_ < 0) return Status(kFileNotOpen, "write", path_);
  // A ceiling for one call, not a promise: the kernel may copy less, and the loop goes on until it
  // answers 0, the end of the source.
  constexpr size_t kChunk = size_t{1} << 30;
  while (true) {
    ssize_t r = Os().copyFileRange(source.fd_, fd_, kChunk);
    if (r > 0) {
      copied += r;
      continue;
    }
    if (r == 0) return Status();
    if (errno == EINTR) continue;
    // Across file systems, to a file opened for appending, or where the kernel cannot copy, the
    // bytes go through memory.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
        errno != EBADF) {
      return Status(LastError(), "write", path_);
    }
    // Bytes the kernel has already copied are kept: both positions have moved and `copied` holds
    // their count, so the loop below carries on from there.
    break;
  }
  constexpr size_t kPageSize = 4096;
  constexpr size_t kBlockSize = size_t{1} << 20;
  // aligned_alloc wants a size that is a multiple of the alignment, here 256 pages of 4096, and
  // its memory must go back through free, hence the deleter.
  std::unique_ptr<char, decltype(&std::free)> block(
      static_cast<char*>(std::aligned_alloc(kPageSize, kBlockSize)), &std::free);
  if (!block) return Status(kOutOfMemory, "write", path_);
  while (true) {
    size_t got = 0;
    if (Status status = source.Read(block.get(), kBlockSize, got); !status.Ok()) return status;
    if (got == 0) return Status();
    // If this fails, the source has already moved past the whole block, and `copied` leaves that
    // block out even if part of it was written.
    if (int code = WriteAll(block.get(), got)) return Status(code, "write", path_);
    copied += static_cast<int64_t>(got);
  }
}

// A position past the end is accepted, and the file grows only when something is written there.
Status File::Seek(int64_t position) {
  if (fd_ < 0) return Status(kFileNotOpen, "seek", path_);
  if (Os().lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
    return Status(LastError(), "seek", path_);
  }
  return Status();
}

Status File::SeekToEnd(int64_t* newPosition) {
  if (fd_ < 0) return Status(kFileNotOpen, "seek", path_);
  off_t end = Os().lseek(fd_, 0, SEEK_END);
  if (end < 0) return Status(LastError(), "seek", path_);
  if (newPosition != nullptr) *newPosition = end;
  return Status();
}

Status File::Tell(int64_t& position) const {
  if (fd_ < 0) return Status(kFileNotOpen, "seek", path_);
  // Moving by 0 from the current position only reports it.
  off_t at = Os().lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return Status(LastError(), "seek", path_);
  position = at;
  return Status();
}

Status File::Size(int64_t& size) const {
  if (fd_ < 0) return Status(kFileNotOpen, "size", path_);
  struct stat st;
  if (Os().fstat(fd_, &st) != 0) return Status(LastError(), "size", path_);
  size = st.st_size;
  return Status();
}

bool File::IsStillNamed() const {
  struct stat opened, named;
  // Inode numbers are unique only within one device, so both are compared. While fd_ holds the
  // file open its inode cannot be reused, so a new file under the same name never looks like the
  // old one.
  return fd_ >= 0 && Os().fstat(fd_, &opened) == 0 && Os().stat(hostPath_.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The position does not follow: after a cut from 10 to 4 with the position at 10, the next Write
// starts at 10 and bytes 4 to 9 read as zeros.
Status File::Truncate(int64_t length) {
  if (fd_ < 0) return Status(kFileNotOpen, "truncate", path_);
  if (Os().ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    return Status(LastError(), "truncate", path_);
  }
  return Status();
}

Status File::Lock(int64_t offset, int64_t length) {
  if (fd_ < 0) return Status(kFileNotOpen, "lock", path_);
  // POSIX takes a negative length as the bytes before the start, so it is refused here.
  if (offset < 0 || length < 0) return Status(kInvalidFunction, "lock", path_);
  if (length == 0) return Status();  // POSIX would read 0 as "to the end of the file"
  // A file open only for reading can hold only a shared lock; it still keeps writers out.
  short type = access_ == Access::kRead ? F_RDLCK : F_WRLCK;
  int err = SetOfdLock(fd_, type, static_cast<off_t>(offset), static_cast<off_t>(length));
  if (err == EAGAIN || err == EACCES) return Status(kLockViolation, "lock", path_);
  // A granted lock comes through here too, with err 0, so ErrnoToDos has to turn 0 into kOk.
  return StatusOf(ErrnoToDos(err), "lock", path_);
}

// The range need not match an earlier Lock. With bytes 10 to 29 locked, unlocking 15 to 19 keeps
// 10 to 14 and 20 to 29, and unlocking bytes that are not locked succeeds.
Status File::Unlock(int64_t offset, int64_t length) {
  if (fd_ < 0) return Status(kFileNotOpen, "unlock", path_);
  if (offset < 0 || length < 0) return Status(kInvalidFunction, "unlock", path_);
  if (length == 0) return Status();
  return StatusOf(
      ErrnoToDos(SetOfdLock(fd_, F_UNLCK, static_cast<off_t>(offset), static_cast<off_t>(length))),
      "unlock", path_);
}

// fsync covers the file, not the folder entry naming it; a new name becomes durable with its
// folder.
Status File::Commit() {
  if (fd_ < 0) return Status(kFileNotOpen, "commit", path_);
  return Os().fsync(fd_) != 0 ? Status(LastError(), "commit", path_) : Status();
}

Status File::SetPackedTime(uint32_t packed) {
  if (fd_ < 0) return Status(kFileNotOpen, "set time of", path_);
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; tv_sec is then ignored.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = UnpackTime(packed);
  times[1].tv_nsec = 0;
  return Os().futimens(fd_, times) != 0 ? Status(LastError(), "set time of", path_) : Status();
}

Status File::GetPackedTime(uint32_t& packed) const {
  if (fd_ < 0) return Status(kFileNotOpen, "read time of", path_);
  struct stat st;
  if (Os().fstat(fd_, &st) != 0) return Status(LastError(), "read time of", path_);
  packed = PackTime(st.st_mtime);
  return Status();
}

Status File::Close() {
  if (fd_ < 0) return Status();
  // Closing the last descriptor of the open file releases its locks and its deny-write.
  const int result = Os().close(std::exchange(fd_, -1));
  // Linux has freed the descriptor even when close answers EINTR, so that counts as closed and is
  // not retried. The Status is made before unlink can change errno.
  const Status closed =
      result != 0 && errno != EINTR ? Status(LastError(), "close", path_) : Status();
  // Clearing the mark keeps a second Close from deleting a file that has since taken the name. An
  // empty hostPath_ means there is no name to remove.
  if (std::exchange(unpublished_, false) && !hostPath_.empty()) {
    (void)Os().unlink(hostPath_.c_str());
  }
  return closed;
}

// The caller must close the descriptor, which keeps its locks. Clearing the mark stops a later
// Close from deleting the file.
int File::Release() {
  unpublished_ = false;
  return std::exchange(fd_, -1);
}

}  // namespace dos
