/*
 * Loads an area by joining its files: header record i is paired with index record i, and the
 * offset in the header leads to the description. ReadFdbArea opens all three files before reading
 * any content, then takes headers and indexes whole and descriptions one at a time. A missing
 * index record or a bad description offset is noted in the record, not thrown.
 */
#include "ra/file_base_area.h"

#include <algorithm>

#include "dos/errors.h"
#include "dos/file.h"
#include "fidoutil/path_text.h"

namespace ra {
namespace {

dos::File OpenForReading(const std::string& path, int64_t& size) {
  dos::File file;
  dos::ThrowIfError(file.Open(path, dos::Access::kRead));
  dos::ThrowIfError(file.Size(size));
  return file;
}

// The whole file; the header and index files hold a few hundred bytes per file of the area.
std::string ReadAll(dos::File& file, int64_t size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  dos::ThrowIfError(file.ReadAt(0, bytes.data(), bytes.size(), got));
  bytes.resize(got);
  return bytes;
}

// Splits at CR LF: "a", CR LF, CR LF, "b" gives "a", an empty line and "b". A CR LF at the very
// end adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

DescriptionState ReadDescription(dos::File& text, int64_t textBytes, uint32_t offset,
                                 std::vector<std::string>& lines) {
  if (offset >= textBytes) return DescriptionState::kPastEnd;
  // With 100 bytes of text and offset 40 this asks for 60; a longer rest is cut to
  // kMaxDescriptionBytes.
  size_t want = static_cast<size_t>(
      std::min<int64_t>(textBytes - offset, static_cast<int64_t>(kMaxDescriptionBytes)));
  std::string bytes(want, '\0');
  size_t got = 0;
  dos::ThrowIfError(text.ReadAt(offset, bytes.data(), want, got));
  bytes.resize(got);
  size_t nul = bytes.find('\0');
  const bool terminated = nul != std::string::npos;
  // The bytes read may run on into later descriptions, which this cuts off.
  if (terminated) bytes.resize(nul);
  lines = SplitLines(bytes);
  return terminated ? DescriptionState::kFound : DescriptionState::kUnterminated;
}

}  // namespace

FdbArea ReadFdbArea(const std::string& fileBaseDir, uint16_t area) {
  FdbArea result;
  result.number = area;
  result.files = FileBaseFilesOf(fido::WithBackslash(fileBaseDir), area);
  dos::File header = OpenForReading(result.files.header, result.headerBytes);
  dos::File index = OpenForReading(result.files.index, result.indexBytes);
  dos::File text = OpenForReading(result.files.text, result.textBytes);
  const std::string headers = ReadAll(header, result.headerBytes);
  const std::string indexes = ReadAll(index, result.indexBytes);

  const size_t count = headers.size() / kFdbHeaderRecordSize;
  for (size_t i = 0; i < count; ++i) {
    AreaRecord record;
    record.number = static_cast<uint32_t>(i + 1);
    record.header = DecodeHeaderRecord(std::string_view(headers).substr(
        i * kFdbHeaderRecordSize, kFdbHeaderRecordSize));
    // The number was set from the position, so a free slot leaves a gap: with slot 2 free, the
    // records are 1 and 3.
    if (record.header.fileName.empty()) continue;
    if ((i + 1) * kFdbIndexRecordSize <= indexes.size()) {
      record.index = DecodeIndexRecord(std::string_view(indexes).substr(
          i * kFdbIndexRecordSize, kFdbIndexRecordSize));
    }
    record.description = ReadDescription(text, result.textBytes, record.header.descriptionOffset,
                                         record.descriptionLines);
    result.records.push_back(std::move(record));
  }
  return result;
}

}  // namespace ra
