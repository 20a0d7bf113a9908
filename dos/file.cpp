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
  lock.l_pid = 0;
  return Os().setLock(fd, &lock) == 0 ? 0 : errno;
}

int LastError() { return ErrnoToDos(errno); }

}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      access_(other.access_),
      path_(std::move(other.path_)),
      hostPath_(std::move(other.hostPath_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    access_ = other.access_;
    path_ = std::move(other.path_);
    hostPath_ = std::move(other.hostPath_);
  }
  return *this;
}

int File::OpenDescriptor(const std::string& hostPath, int flags) {
  Close();
  int fd;
  do {
    fd = Os().open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd >= 0 ? fd : -errno;
}

int File::Adopt(const std::string& dosPath, const std::string& hostPath, int fdOrError,
                int flags, Access access, Share share) {
  if (fdOrError < 0) return HostErrorToDos(-fdOrError, hostPath);
  const int fd = fdOrError;
  // DOS opens no directory. One opened for writing fails in open itself, so only a read-only
  // open needs the look.
  struct stat st;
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

int File::Open(const std::string& path, Access access, Share share) {
  std::string host;
  if (int code = ExactHostPath(path, host)) return code;
  const int flags =
      access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
  int fd = -1;
  CallExactFirst(path, host, [&](const std::string& name) {
    fd = OpenDescriptor(name, flags);
    return fd < 0 ? -fd : 0;
  });
  return Adopt(path, host, fd, flags, access, share);
}

int File::Create(const std::string& path) {
  std::string host;
  if (int code = HostPathForCreate(path, host)) return code;
  return CreateAt(path, host, O_RDWR | O_CREAT | O_TRUNC, Access::kReadWrite);
}

int File::CreateUnlessSource(const std::string& path, const File& source, bool& isSource) {
  isSource = false;
  std::string host;
  if (int code = HostPathForCreate(path, host)) return code;
  if (source.IsOpen() && host == source.hostPath_) {
    isSource = true;
    return kOk;
  }
  return CreateAt(path, host, O_RDWR | O_CREAT | O_TRUNC, Access::kReadWrite);
}

int File::OpenAppend(const std::string& path) {
  std::string host;
  if (int code = HostPathForCreate(path, host)) return code;
  return CreateAt(path, host, O_WRONLY | O_CREAT | O_APPEND, Access::kWrite);
}

int File::CreateNew(const std::string& path) {
  std::string host;
  if (int code = HostPathForCreate(path, host)) return code;
  return CreateAt(path, host, O_RDWR | O_CREAT | O_EXCL, Access::kReadWrite);
}

int File::CreateUnique(const std::string& directory, std::string& path) {
  std::string prefix = directory;
  AddSeparator(prefix);
  constexpr int kAttempts = 100;
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL;
  int code = kFileExists;
  for (int attempt = 0; attempt < kAttempts && code == kFileExists; ++attempt) {
    std::string candidate = prefix + NewTemporaryName();
    std::string host;
    if ((code = HostPathForCreate(candidate, host)) != kOk) return code;
    code = Adopt(candidate, host, OpenDescriptor(host, kFlags), kFlags, Access::kReadWrite,
                 Share::kDenyNone);
    if (code == kOk) path = candidate;
  }
  return code;
}

int File::Read(void* buffer, size_t n, size_t& got) {
  got = 0;
  if (fd_ < 0) return kFileNotOpen;
  char* out = static_cast<char*>(buffer);
  while (got < n) {
    ssize_t r = Os().read(fd_, out + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return kOk;
}

int File::ReadExact(void* buffer, size_t n) {
  size_t got = 0;
  if (int code = Read(buffer, n, got)) return code;
  return got == n ? kOk : kReadPastEnd;
}

int File::Write(const void* buffer, size_t n) {
  if (fd_ < 0) return kFileNotOpen;
  if (n == 0) return kOk;
  return WriteAll(buffer, n);
}

int File::WriteAll(const void* buffer, size_t n) {
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < n) {
    ssize_t r = Os().write(fd_, in + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (r == 0) return kDiskWriteError;
    done += static_cast<size_t>(r);
  }
  return kOk;
}

int File::ReadAt(int64_t offset, void* buffer, size_t n, size_t& got) {
  got = 0;
  if (fd_ < 0) return kFileNotOpen;
  char* out = static_cast<char*>(buffer);
  while (got < n) {
    ssize_t r = Os().pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return kOk;
}

int File::WriteAt(int64_t offset, const void* buffer, size_t n) {
  if (fd_ < 0) return kFileNotOpen;
  if (n == 0) return kOk;
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < n) {
    ssize_t r = Os().pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (r == 0) return kDiskWriteError;
    done += static_cast<size_t>(r);
  }
  return kOk;
}

int File::CopyFrom(File& source, int64_t& copied) {
  copied = 0;
  if (fd_ < 0 || source.fd_ < 0) return kFileNotOpen;
  constexpr size_t kChunk = size_t{1} << 30;
  while (true) {
    ssize_t r = Os().copyFileRange(source.fd_, fd_, kChunk);
    if (r > 0) {
      copied += r;
      continue;
    }
    if (r == 0) return kOk;
    if (errno == EINTR) continue;
    // Across file systems, to a file opened for appending, or where the kernel cannot copy, the
    // bytes go through memory.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
        errno != EBADF) {
      return LastError();
    }
    break;
  }
  constexpr size_t kPageSize = 4096;
  constexpr size_t kBlockSize = size_t{1} << 20;
  std::unique_ptr<char, decltype(&std::free)> block(
      static_cast<char*>(std::aligned_alloc(kPageSize, kBlockSize)), &std::free);
  if (!block) return kOutOfMemory;
  while (true) {
    size_t got = 0;
    if (int code = source.Read(block.get(), kBlockSize, got)) return code;
    if (got == 0) return kOk;
    if (int code = WriteAll(block.get(), got)) return code;
    copied += static_cast<int64_t>(got);
  }
}

int File::Seek(int64_t position) {
  if (fd_ < 0) return kFileNotOpen;
  return Os().lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0 ? LastError() : kOk;
}

int File::SeekToEnd(int64_t* newPosition) {
  if (fd_ < 0) return kFileNotOpen;
  off_t end = Os().lseek(fd_, 0, SEEK_END);
  if (end < 0) return LastError();
  if (newPosition != nullptr) *newPosition = end;
  return kOk;
}

int File::Tell(int64_t& position) const {
  if (fd_ < 0) return kFileNotOpen;
  off_t at = Os().lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return LastError();
  position = at;
  return kOk;
}

int File::Size(int64_t& size) const {
  if (fd_ < 0) return kFileNotOpen;
  struct stat st;
  if (Os().fstat(fd_, &st) != 0) return LastError();
  size = st.st_size;
  return kOk;
}

int File::Truncate(int64_t length) {
  if (fd_ < 0) return kFileNotOpen;
  return Os().ftruncate(fd_, static_cast<off_t>(length)) != 0 ? LastError() : kOk;
}

int File::Lock(int64_t offset, int64_t length) {
  if (fd_ < 0) return kFileNotOpen;
  if (offset < 0 || length < 0) return kInvalidFunction;
  if (length == 0) return kOk;  // POSIX would read 0 as "to the end of the file"
  // A file open only for reading can hold only a shared lock; it still keeps writers out.
  short type = access_ == Access::kRead ? F_RDLCK : F_WRLCK;
  int err = SetOfdLock(fd_, type, static_cast<off_t>(offset), static_cast<off_t>(length));
  if (err == EAGAIN || err == EACCES) return kLockViolation;
  return ErrnoToDos(err);
}

int File::Unlock(int64_t offset, int64_t length) {
  if (fd_ < 0) return kFileNotOpen;
  if (offset < 0 || length < 0) return kInvalidFunction;
  if (length == 0) return kOk;
  return ErrnoToDos(
      SetOfdLock(fd_, F_UNLCK, static_cast<off_t>(offset), static_cast<off_t>(length)));
}

int File::Commit() {
  if (fd_ < 0) return kFileNotOpen;
  return Os().fsync(fd_) != 0 ? LastError() : kOk;
}

int File::SetPackedTime(uint32_t packed) {
  if (fd_ < 0) return kFileNotOpen;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = UnpackTime(packed);
  times[1].tv_nsec = 0;
  return Os().futimens(fd_, times) != 0 ? LastError() : kOk;
}

int File::GetPackedTime(uint32_t& packed) const {
  if (fd_ < 0) return kFileNotOpen;
  struct stat st;
  if (Os().fstat(fd_, &st) != 0) return LastError();
  packed = PackTime(st.st_mtime);
  return kOk;
}

int File::Close() {
  if (fd_ < 0) return kOk;
  // Closing the last descriptor of the open file releases its locks and its deny-write.
  int result = Os().close(std::exchange(fd_, -1));
  return result != 0 && errno != EINTR ? LastError() : kOk;
}

}  // namespace dos
