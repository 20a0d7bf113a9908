/*
 * Puts a checksum in front of a payload, takes such a line apart again, and splits a record file
 * into lines, leaving their check to CheckedPayload.
 */
#include "pelk/checked_line.h"

#include "dos/errors.h"
#include "dos/file.h"
#include "fidoutil/crc32.h"
#include "fidoutil/number_text.h"

namespace pelk {
namespace {

constexpr size_t kCrcWidth = 8;

std::string CrcOf(const std::string& text) {
  return fido::HexText8(fido::Crc32(text.data(), text.size()));
}

}  // namespace

std::string CheckedLine(const std::string& payload) { return CrcOf(payload) + " " + payload; }

bool CheckedPayload(const std::string& line, std::string& payload) {
  // Ten characters at least: eight digits, the blank and one of payload, so the line of an empty
  // payload is refused.
  if (line.size() < kCrcWidth + 2 || line[kCrcWidth] != ' ') return false;
  // Set before the check, so it is changed even when the answer is false.
  payload = line.substr(kCrcWidth + 1);
  return CrcOf(payload) == line.substr(0, kCrcWidth);
}

RecordLines ReadRecordLines(const std::string& path) {
  RecordLines record;
  dos::File file;
  const dos::Status opened = file.Open(path, dos::Access::kRead);
  if (opened.Code() == dos::kFileNotFound) return record;
  dos::ThrowIfError(opened);
  int64_t size = 0;
  dos::ThrowIfError(file.Size(size));
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) dos::ThrowIfError(file.ReadExact(bytes.data(), bytes.size()));
  size_t at = 0;
  for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
    record.lines.push_back(bytes.substr(at, end - at));
  }
  // Bytes after the last line end: "ab\r\ncd" gives the line "ab" and a cut end.
  record.cutEnd = at < bytes.size();
  return record;
}

}  // namespace pelk
