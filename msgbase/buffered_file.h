// BufferedFile: a random-access file with one cached window, for formats that read and write many
// small fields at scattered offsets (the *.MSG backend's header fields and text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/commit_batch.h"
#include "dos/file.h"
#include "dos/status.h"
#include "msgbase/open_mode.h"

namespace msgbase {

class BufferedFile {
 public:
  explicit BufferedFile(uint16_t bufferSize);
  // Destroy: closes the file if open.
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Opens the file, creating it empty when missing; closes a file open before (a failing close
  // fails the open).
  bool Open(const std::string& name, OpenMode mode);
  // Opens the file only when it exists; closes a file open before, as Open does.
  bool OpenExisting(const std::string& name, OpenMode mode);
  // Creates a file in the directory that takes a name only by Publish, once it is written whole
  // (dos::File::CreateUnpublished), opened read/write, deny none. A file open before must have
  // been closed. Returns 0 or the DOS error number. Closed before it is published, the file is
  // gone.
  uint16_t CreateUnpublished(const std::string& directory);
  // Names the file made by CreateUnpublished, never replacing another (dos::File::Publish):
  // kAccessDenied (5) when the name is taken. Not kept as LastStatus: a name taken is retried.
  dos::Status Publish(const std::string& path);
  // Writes back what is dirty, then closes; the file stays open when either fails.
  bool Close();
  // Closes without writing back what is dirty: a file never published is gone.
  void Discard();
  // Reads up to count bytes from the current position; `done` is less than count at the end of
  // the file.
  bool Read(void* buffer, size_t count, size_t& done);
  // Writes count bytes at the current position, growing the file when writing past its end.
  bool Write(const void* buffer, size_t count);
  bool Seek(int64_t position);
  // Writes the buffer's valid bytes back to the file.
  bool Flush();
  // Flush, then makes the file's data durable, or, given a batch, adds the file to it: durable
  // once the batch is flushed.
  bool Commit(dos::CommitBatch* commits = nullptr);
  // Flush, then closes the file, handing its handle to the batch: durable once the batch is
  // flushed. The file stays open when the flush fails.
  bool CloseInto(dos::CommitBatch& commits);
  // Loads the window at BufStart from the file.
  bool Fill();
  // The file's current size on disk; -1 when it cannot be read.
  int64_t FileSize();
  // The file's length as this object knows it: measured at opening, grown by its own writes.
  int64_t KnownSize() const { return fileEnd_; }
  int64_t GetPos() const { return pos_; }
  bool IsOpen() const { return isOpen_; }
  // The most recent failure of this file's operations (the ones above answering false or a code):
  // the operation and the file name. Ok until one fails.
  const dos::Status& LastStatus() const { return status_; }

 private:
  dos::File file_;
  std::vector<uint8_t> buffer_;
  int64_t bufStart_ = 0;  // file position of the buffer's first byte
  int64_t bufCount_ = 0;  // valid bytes in the buffer
  int64_t fileEnd_ = 0;   // the file's length as far as this object knows it
  bool dirty_ = false;
  bool isOpen_ = false;
  int64_t pos_ = 0;
  // Where the open file's own position is, so that a read or write there needs no seek first.
  static constexpr int64_t kUnknownPosition = -1;
  int64_t filePos_ = kUnknownPosition;
  dos::Status status_;

  // Starts on a file just opened, of `fileEnd` bytes: an empty window at its start.
  void Reset(int64_t fileEnd);
  // Positions the open file unless it is there already; false when the seek failed.
  bool PlaceFileAt(int64_t position);
  // Keeps the status when it is a failure; true when it is Ok.
  bool Check(const dos::Status& status);
};

}  // namespace msgbase
