/*
 * Records a file in an area by appending its description to the text file and then writing the
 * header and index records that carry its data. AddToFileBase gets the open files from AreaFiles,
 * asks FindPlace for a record number in the header and in the index, and passes each to
 * WriteRecord. The names in names_ stay when CloseLeastRecent closes an area, so reopening it
 * costs no new reading while the file sizes still match. WriteRecord keeps those names in step
 * with each append.
 */
#include "ra/file_base.h"

#include <algorithm>
#include <utility>

#include "dos/errors.h"
#include "dos/path.h"
#include "fidoutil/date_time.h"
#include "fidoutil/text.h"
#include "ra/file_base_record.h"

namespace ra {

namespace {

// Header and index files are read this many records at a time.
constexpr size_t kRecordsPerBlock = 4096;

// The directory must already end in its separator, because the kind is joined straight to it.
std::string AreaFile(const std::string& fileBaseDir, const char* kind, uint16_t area) {
  return fileBaseDir + kind + dos::SeparatorOf(fileBaseDir) + "FDB" + std::to_string(area) + "." +
         kind;
}

}  // namespace

FileBaseFiles FileBaseFilesOf(const std::string& fileBaseDir, uint16_t area) {
  return {AreaFile(fileBaseDir, "IDX", area), AreaFile(fileBaseDir, "HDR", area),
          AreaFile(fileBaseDir, "TXT", area)};
}

void FileBase::AddToFileBase(const std::string& fileBaseDir, uint16_t area,
                             const std::string& fileName, uint32_t fileSize,
                             const std::string& areaTag, uint32_t crc,
                             const std::vector<std::string>& descLines) {
  // May close another area's files, and the reference holds only until the next call that can drop
  // this area from open_.
  OpenArea& files = AreaFiles(fileBaseDir, area);

  FileBaseEntry entry;
  entry.fileName = fileName;
  entry.size = fileSize;
  entry.crc = crc;
  entry.areaTag = areaTag;
  entry.importTime = fido::CurrentPackedTime();

  int64_t textEnd = 0;
  dos::ThrowIfError(files.text.Size(textEnd));
  // Taken before the append, so the offset is that of the description's first byte. A replaced
  // entry gets a new description too; its old text stays in the file.
  entry.descriptionOffset = static_cast<uint32_t>(textEnd);
  const std::string description = EncodeDescription(descLines);
  dos::ThrowIfError(files.text.WriteAt(textEnd, description.data(), description.size()));

  // Names that differ only in case, or only after kFdbNameLength, share one key and so one entry.
  const std::string key = fido::UpperText(fido::CutTo(fileName, kFdbNameLength));
  const Place headerPlace = FindPlace(files.header, kFdbHeaderRecordSize, true, key);
  if (headerPlace.replaces && observer_ != nullptr) observer_->ReplacingEntry(headerPlace.oldName);
  // Both places are found before either record is written, so a failed read here leaves the header
  // and index records as they were.
  const Place indexPlace = FindPlace(files.index, kFdbIndexRecordSize, false, key);

  WriteRecord(files.header, kFdbHeaderRecordSize, true, key, headerPlace,
              EncodeHeaderRecord(entry));
  WriteRecord(files.index, kFdbIndexRecordSize, false, key, indexPlace, EncodeIndexRecord(entry));
}

FileBase::OpenArea& FileBase::AreaFiles(const std::string& fileBaseDir, uint16_t area) {
  const FileBaseFiles paths = FileBaseFilesOf(fileBaseDir, area);
  auto it = open_.find(paths.index);
  if (it == open_.end()) {
    // Room is made before the new entry goes in: its lastUse would still be 0, and
    // CloseLeastRecent would pick it.
    if (open_.size() >= kOpenAreas) CloseLeastRecent();
    it = open_.try_emplace(paths.index).first;
  }
  OpenArea& files = it->second;
  files.lastUse = ++uses_;
  const auto now = std::chrono::steady_clock::now();
  const bool fresh = !files.index.IsOpen();
  const bool recheck = !fresh && now - files.foundAt >= recheckAfter_;
  try {
    for (auto [file, path] : {std::pair{&files.index, &paths.index},
                              std::pair{&files.header, &paths.header},
                              std::pair{&files.text, &paths.text}}) {
      if (fresh) {
        OpenOrCreate(*file, *path);
      } else if (recheck && !file->IsStillNamed()) {
        names_.erase(*path);  // another file, perhaps other names under the same size
        OpenOrCreate(*file, *path);
      }
    }
  } catch (...) {
    open_.erase(it);  // opened again by name at the next import
    throw;
  }
  // Plain reuse leaves the time alone, so recheckAfter_ counts from the last check by name and not
  // from the last import.
  if (fresh || recheck) files.foundAt = now;
  return files;
}

void FileBase::CloseLeastRecent() {
  auto oldest = open_.begin();
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->second.lastUse < oldest->second.lastUse) oldest = it;
  }
  // Taken out of the map first, so that a failing Close throws with the area already gone from
  // open_.
  OpenArea files = std::move(oldest->second);
  open_.erase(oldest);
  dos::ThrowIfError(files.header.Close());
  dos::ThrowIfError(files.index.Close());
  dos::ThrowIfError(files.text.Close());
}

void FileBase::OpenOrCreate(dos::File& file, const std::string& path) {
  const dos::Status opened = file.Open(path, dos::Access::kReadWrite);
  // Only a missing file is created; any other error, such as a missing folder, is thrown below.
  if (opened.Code() == dos::kFileNotFound) {
    if (observer_ != nullptr) observer_->CreatedAreaFile(path);
    dos::ThrowIfError(file.Create(path));
    return;
  }
  dos::ThrowIfError(opened);
}

// Returns the record number to write: that of the entry holding the key, or recordCount, one past
// the last whole record, to append.
FileBase::Place FileBase::FindPlace(dos::File& file, size_t recordSize, bool skipEmptyNames,
                                    const std::string& key) {
  int64_t size = 0;
  dos::ThrowIfError(file.Size(size));
  RecordNames& names = names_[file.PathText()];
  // A new RecordNames has size -1, which no file has, so the first use reads the names.
  if (names.fileSize != size) ReadNames(file, recordSize, skipEmptyNames, size, names);

  // A name is checked on disk before its entry is written over; a file changed in place under
  // the same size is read again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t found = 0;
    if (!names.firstRecord.Find(key, found)) return {names.recordCount, false, ""};
    std::string record(recordSize, '\0');
    size_t got = 0;
    dos::ThrowIfError(
        file.ReadAt(static_cast<int64_t>(found) * recordSize, record.data(), recordSize, got));
    std::string oldName = RecordName(record);
    if (fido::UpperText(oldName) == key) return {found, true, oldName};
    // The names in memory were out of date. The loop looks once more in the fresh ones, and a
    // second mismatch ends in an append.
    ReadNames(file, recordSize, skipEmptyNames, size, names);
  }
  return {names.recordCount, false, ""};
}

void FileBase::ReadNames(dos::File& file, size_t recordSize, bool skipEmptyNames, int64_t fileSize,
                         RecordNames& names) {
  names.firstRecord.Clear();
  names.fileSize = fileSize;
  // A partial record at the end is not a record; the next one appended is written over it.
  names.recordCount = static_cast<uint32_t>(fileSize / static_cast<int64_t>(recordSize));
  names.firstRecord.Reserve(names.recordCount);
  std::string block(kRecordsPerBlock * recordSize, '\0');
  for (uint32_t first = 0; first < names.recordCount; first += kRecordsPerBlock) {
    // With 5000 records the blocks hold 4096 and 904.
    const size_t count = std::min<size_t>(kRecordsPerBlock, names.recordCount - first);
    size_t got = 0;
    dos::ThrowIfError(file.ReadAt(static_cast<int64_t>(first) * recordSize, block.data(),
                                  count * recordSize, got));
    if (got < count * recordSize) {  // cut short while we read it
      // Lowering the count also ends both loops, as the next block would start beyond it.
      names.recordCount = first + static_cast<uint32_t>(got / recordSize);
      names.fileSize = -1;
    }
    for (size_t i = 0; first + i < names.recordCount && i < count; ++i) {
      std::string name = RecordName(std::string_view(block).substr(i * recordSize, recordSize));
      // An empty name in the header file marks a free slot, not an entry. The index is read with
      // the flag off, so there an empty name is added like any other.
      if (skipEmptyNames && name.empty()) continue;
      names.firstRecord.Add(fido::UpperText(name), first + static_cast<uint32_t>(i));
    }
  }
}

void FileBase::WriteRecord(dos::File& file, size_t recordSize, bool skipEmptyNames,
                           const std::string& key, const Place& place, const std::string& record) {
  // With records of 100 bytes and a file of 250, record 2 goes to offset 200 over the partial one,
  // and the size kept below becomes 300, which is the file's new size.
  const int64_t offset = static_cast<int64_t>(place.record) * recordSize;
  dos::ThrowIfError(file.WriteAt(offset, record.data(), record.size()));
  // A replaced entry keeps its position, its key and the file's size, so the names in memory still
  // hold.
  if (place.replaces) return;
  RecordNames& names = names_[file.PathText()];
  names.recordCount = place.record + 1;
  names.fileSize = offset + static_cast<int64_t>(recordSize);
  if (!(skipEmptyNames && key.empty())) names.firstRecord.Add(key, place.record);
}

}  // namespace ra
