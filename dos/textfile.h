// Text files as DOS reads and writes them.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "dos/file.h"

namespace dos {

// A line ends at CR LF, LF or a lone CR; Ctrl-Z ends the file; a line longer than the maximum
// keeps its first characters and the rest of it is skipped.
class TextReader {
 public:
  int Open(const std::string& path);
  // Opens over bytes in memory (for tests and fuzzing).
  void OpenBytes(std::string bytes);
  // False at the end of the file (or on a read error, see Error()).
  bool ReadLine(std::string& line, size_t maxLength = 255);
  int Error() const { return error_; }
  int Close();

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
  int error_ = 0;
};

// Writes lines ending in CR LF, buffered; Close() reports the first failure. After a failure
// nothing more is written, so a file never has a hole where a write failed.
class TextWriter {
 public:
  int Create(const std::string& path);
  int Append(const std::string& path);  // creates when missing; writes land at the end
  int WriteLine(const std::string& text);  // text + CR LF
  int Write(const std::string& text);
  int Flush();
  int Commit();  // flush and fsync
  int Close();
  bool IsOpen() const { return file_.IsOpen(); }

 private:
  File file_;
  std::string pending_;
  int error_ = 0;
};

}  // namespace dos
