// Text files as DOS reads and writes them.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "dos/file.h"

namespace dos {

// A line ends at CR LF, LF or a lone CR; Ctrl-Z ends the file; a line longer than the maximum
// keeps its first characters and the rest of it is skipped. Failures are the file's own: "open",
// "read" and "close" on the path.
class TextReader {
 public:
  Status Open(const std::string& path);
  // Opens over bytes in memory (for tests and fuzzing).
  void OpenBytes(std::string bytes);
  // False at the end of the file (or on a read error, see Error()).
  bool ReadLine(std::string& line, size_t maxLength = 255);
  const Status& Error() const { return error_; }
  Status Close();

 private:
  struct FreeBlock {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  bool Refill();
  bool NextByte(unsigned char& c);
  bool PeekByte(unsigned char& c);
  void Reset();
  File file_;
  bool fromFile_ = false;
  std::string buffer_;  // the bytes of OpenBytes
  std::unique_ptr<unsigned char, FreeBlock> block_;  // page-aligned, for reads from the file
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool eof_ = false;
  Status error_;
};

// Writes lines ending in CR LF, buffered; Close() reports the first failure. After a failure
// nothing more is written, so a file never has a hole where a write failed. Failures are the
// file's own ("create", "write", "commit", "close" on the path); a write to a writer that is not
// open is kFileNotOpen.
class TextWriter {
 public:
  Status Create(const std::string& path);
  Status Append(const std::string& path);  // creates when missing; writes land at the end
  Status WriteLine(const std::string& text);  // text + CR LF
  Status Write(const std::string& text);
  Status Flush();
  Status Commit();  // flush and fsync
  Status Close();
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  File file_;
  std::string pending_;
  Status error_;
};

}  // namespace dos
