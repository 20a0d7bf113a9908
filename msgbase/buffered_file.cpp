#include "msgbase/buffered_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "dos/errors.h"
#include "msgbase/shared_file.h"

namespace msgbase {

BufferedFile::BufferedFile(uint16_t bufferSize) : buffer_(std::max<uint16_t>(bufferSize, 1)) {}

BufferedFile::~BufferedFile() {
  if (isOpen_) Close();
}

bool BufferedFile::Open(const std::string& name, OpenMode mode) {
  if (isOpen_ && !Close()) return false;
  if (!FileExistsByName(name) &&
      !Check(dos::StatusOf(WriteFileAt(name, nullptr, 0), "create", name))) {
    return false;
  }
  return OpenExisting(name, mode);
}

bool BufferedFile::OpenExisting(const std::string& name, OpenMode mode) {
  if (isOpen_ && !Close()) return false;
  isOpen_ = Check(ResetRetry(file_, name, mode));
  Reset(isOpen_ ? std::max<int64_t>(FileSize(), 0) : 0);
  return isOpen_;
}

uint16_t BufferedFile::CreateUnpublished(const std::string& directory) {
  if (isOpen_) return dos::kAccessDenied;
  const dos::Status created = file_.CreateUnpublished(directory);
  isOpen_ = Check(created);
  // Made a moment ago: empty.
  Reset(0);
  return static_cast<uint16_t>(created.Code());
}

dos::Status BufferedFile::Publish(const std::string& path) { return file_.Publish(path); }

void BufferedFile::Reset(int64_t fileEnd) {
  pos_ = 0;
  bufStart_ = 0;
  bufCount_ = 0;
  dirty_ = false;
  fileEnd_ = fileEnd;
  filePos_ = 0;
}

bool BufferedFile::PlaceFileAt(int64_t position) {
  if (filePos_ == position) return true;
  filePos_ = Check(SeekChecked(file_, position)) ? position : kUnknownPosition;
  return filePos_ == position;
}

bool BufferedFile::Close() {
  if (!isOpen_) return true;
  if (dirty_ && !Flush()) return false;
  if (!Check(file_.Close())) return false;
  isOpen_ = false;
  return true;
}

void BufferedFile::Discard() {
  dirty_ = false;
  (void)file_.Close();
  isOpen_ = false;
}

bool BufferedFile::Seek(int64_t p) {
  const int64_t size = static_cast<int64_t>(buffer_.size());
  if (p >= bufStart_ && p < bufStart_ + bufCount_) {
    pos_ = p;
    return isOpen_;
  }
  // Writing past the end, still inside the window: the window grows over the gap, which holds
  // zeros as a file extended by a write does. Only when the valid bytes already reach the end of
  // the file, so that no byte of the file is covered by a byte never read.
  if (p >= fileEnd_ && p >= bufStart_ && p < bufStart_ + size - 1 &&
      bufStart_ + bufCount_ >= fileEnd_) {
    const int64_t grown = p - bufStart_;
    if (grown > bufCount_) {
      std::fill(buffer_.begin() + bufCount_, buffer_.begin() + grown, 0);
      bufCount_ = grown;
    }
    pos_ = p;
    return isOpen_;
  }
  bool ok = isOpen_;
  if (bufCount_ > 0 && dirty_) ok = Flush();
  bufStart_ = p;
  pos_ = p;
  bufCount_ = 0;
  return ok;
}

bool BufferedFile::Fill() {
  if (dirty_ && !Flush()) return false;
  if (!PlaceFileAt(bufStart_)) return false;
  // Past the end of the file the read takes nothing.
  size_t done = 0;
  const bool ok = Check(ReadRetry(file_, buffer_.data(), buffer_.size(), done));
  bufCount_ = static_cast<int64_t>(done);
  filePos_ = ok ? bufStart_ + bufCount_ : kUnknownPosition;
  return ok;
}

bool BufferedFile::Flush() {
  if (!PlaceFileAt(bufStart_)) return false;
  if (!Check(WriteRetry(file_, buffer_.data(), static_cast<size_t>(bufCount_)))) {
    filePos_ = kUnknownPosition;
    return false;
  }
  filePos_ = bufStart_ + bufCount_;
  fileEnd_ = std::max(fileEnd_, bufStart_ + bufCount_);
  dirty_ = false;
  return true;
}

bool BufferedFile::Commit(dos::CommitBatch* commits) {
  if (!isOpen_ || (dirty_ && !Flush())) return false;
  return Check(CommitFile(file_, commits));
}

bool BufferedFile::CloseInto(dos::CommitBatch& commits) {
  if (!isOpen_ || (dirty_ && !Flush())) return false;
  isOpen_ = false;
  return Check(commits.Add(std::move(file_)));
}

bool BufferedFile::Check(const dos::Status& status) {
  if (status.Ok()) return true;
  status_ = status;
  return false;
}

bool BufferedFile::Read(void* buffer, size_t count, size_t& done) {
  done = 0;
  bool ok = isOpen_ && Seek(pos_);
  while (done < count && ok) {
    if (bufCount_ == 0) ok = Fill();
    if (!ok) break;
    const int64_t available = bufCount_ - (pos_ - bufStart_);
    const size_t n = static_cast<size_t>(std::clamp<int64_t>(available, 0, count - done));
    // Nothing more to take: the file ends here (or is shorter than this object knew it).
    if (n == 0) break;
    std::memcpy(static_cast<uint8_t*>(buffer) + done, buffer_.data() + (pos_ - bufStart_), n);
    done += n;
    ok = Seek(pos_ + static_cast<int64_t>(n));
    if (pos_ >= fileEnd_ && pos_ >= bufStart_ + bufCount_) break;
  }
  return ok;
}

bool BufferedFile::Write(const void* buffer, size_t count) {
  const int64_t size = static_cast<int64_t>(buffer_.size());
  size_t written = 0;
  bool ok = isOpen_;
  int idle = 0;  // rounds without progress; the second one means the window cannot be loaded
  while (written < count && ok) {
    int64_t n = static_cast<int64_t>(count - written);
    if (pos_ >= fileEnd_) bufCount_ = std::min(std::max(bufCount_, (pos_ - bufStart_) + n), size);
    n = std::min(n, bufCount_ - (pos_ - bufStart_));
    if (n > 0) {
      std::memcpy(buffer_.data() + (pos_ - bufStart_),
                  static_cast<const uint8_t*>(buffer) + written, static_cast<size_t>(n));
      written += static_cast<size_t>(n);
      dirty_ = true;
      idle = 0;
    } else if (++idle > 1) {
      return false;
    }
    ok = Seek(pos_ + std::max<int64_t>(n, 0));
    if (ok && bufCount_ == 0) {
      // Keep the bytes around a partial overwrite; a window overwritten whole needs no reading.
      if (static_cast<int64_t>(count - written) < size) {
        ok = Fill();
      } else {
        bufCount_ = size;
      }
    }
  }
  return ok;
}

int64_t BufferedFile::FileSize() {
  int64_t size = 0;
  return file_.Size(size).Ok() ? size : -1;
}

}  // namespace msgbase
