/*
 * Turns an area already read into memory into a list of problem lines. CheckFdbArea first looks at
 * the header and index files as wholes, then takes each record through its description, its index
 * record and, when a folder is given, the size of the real file. The helpers share no state: each
 * appends to the same vector and leaves the area unchanged, so one record can add several lines
 * and no problem stops the rest of the check.
 */
#include "ra/file_base_check.h"

#include "dos/fsops.h"
#include "fidoutil/number_text.h"
#include "fidoutil/path_text.h"

namespace ra {
namespace {

// Takes 64 bits signed so that 32-bit unsigned offsets and sizes, record numbers and file sizes
// all widen to it without changing value.
std::string Num(int64_t value) { return std::to_string(value); }

// A header file of 391 bytes leaves 391 % 194 = 3, reported as 3 bytes after the last whole
// record; an empty file leaves 0 and passes.
void CheckWholeRecords(const std::string& path, int64_t bytes, size_t recordSize,
                       std::vector<std::string>& problems) {
  const int64_t rest = bytes % static_cast<int64_t>(recordSize);
  if (rest != 0) {
    problems.push_back(path + ": " + fido::Counted(rest, "byte") +
                       " after the last whole record of " + Num(static_cast<int64_t>(recordSize)));
  }
}

std::string RecordLabel(const FdbArea& area, const AreaRecord& record) {
  return area.files.header + " record " + Num(record.number) + " (" + record.header.fileName + ")";
}

void CheckDescription(const FdbArea& area, const AreaRecord& record,
                      std::vector<std::string>& problems) {
  const std::string at = "description at " + Num(record.header.descriptionOffset);
  switch (record.description) {
    case DescriptionState::kFound:
      return;
    case DescriptionState::kPastEnd:
      problems.push_back(RecordLabel(area, record) + ": " + at + " lies past the end of " +
                         area.files.text + " (" + fido::Counted(area.textBytes, "byte") + ")");
      return;
    case DescriptionState::kUnterminated:
      problems.push_back(RecordLabel(area, record) + ": " + at + " has no end (no NUL byte)");
      return;
  }
}

// A missing index record ends the check, since there is nothing to compare. The name and the
// offset are judged separately, so both can be reported, and names must match in case too.
void CheckIndex(const FdbArea& area, const AreaRecord& record, std::vector<std::string>& problems) {
  if (!record.index) {
    problems.push_back(RecordLabel(area, record) + ": no index record in " + area.files.index);
    return;
  }
  if (record.index->fileName != record.header.fileName) {
    problems.push_back(RecordLabel(area, record) + ": the index record names " +
                       record.index->fileName);
  }
  if (record.index->descriptionOffset != record.header.descriptionOffset) {
    problems.push_back(RecordLabel(area, record) + ": the index record's description is at " +
                       Num(record.index->descriptionOffset) + ", the header's at " +
                       Num(record.header.descriptionOffset));
  }
}

void CheckSize(const FdbArea& area, const AreaRecord& record, const std::string& filesDir,
               std::vector<std::string>& problems) {
  // A damaged name must not lead the check to a file outside the area's folder.
  if (!fido::IsSafeFileName(record.header.fileName)) {
    problems.push_back(RecordLabel(area, record) + ": not a plain file name");
    return;
  }
  const std::string path = fido::WithBackslash(filesDir) + record.header.fileName;
  int64_t size = 0;
  // Any failure to get the size is reported as a missing file, and size is then not looked at.
  if (!dos::FileSize(path, size).Ok()) {
    problems.push_back(RecordLabel(area, record) + ": " + path + " is missing");
  } else if (size != record.header.size) {
    problems.push_back(RecordLabel(area, record) + ": size " + Num(record.header.size) +
                       ", the file has " + fido::Counted(size, "byte"));
  }
}

}  // namespace

std::vector<std::string> CheckFdbArea(const FdbArea& area,
                                      const std::optional<std::string>& filesDir) {
  std::vector<std::string> problems;
  CheckWholeRecords(area.files.header, area.headerBytes, kFdbHeaderRecordSize, problems);
  CheckWholeRecords(area.files.index, area.indexBytes, kFdbIndexRecordSize, problems);
  // The division drops a partial record at the end, which CheckWholeRecords has reported already:
  // 391 header bytes count as 2 records.
  const int64_t headers = area.headerBytes / static_cast<int64_t>(kFdbHeaderRecordSize);
  const int64_t indexes = area.indexBytes / static_cast<int64_t>(kFdbIndexRecordSize);
  // Only surplus index records are reported here. When there are too few, CheckIndex names each
  // header record that lacks one.
  if (indexes > headers) {
    problems.push_back(area.files.index + ": " + fido::Counted(indexes - headers, "record") +
                       " beyond the last header record");
  }
  for (const AreaRecord& record : area.records) {
    CheckDescription(area, record, problems);
    CheckIndex(area, record, problems);
    if (filesDir) CheckSize(area, record, *filesDir, problems);
  }
  return problems;
}

}  // namespace ra
