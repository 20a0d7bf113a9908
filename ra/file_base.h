// Recording imported files in RA's file database: three files per file area under the file
// database directory, a header and an index record per file and its description text.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dos/file.h"
#include "ra/file_base_names.h"

namespace ra {

// The files of one area: DIR + "IDX\FDB" + number + ".IDX", and the same for HDR and TXT.
struct FileBaseFiles {
  std::string index;
  std::string header;
  std::string text;
};
FileBaseFiles FileBaseFilesOf(const std::string& fileBaseDir, uint16_t area);

// Hears what the writer does besides writing records, for a program's log; the writer itself
// shows nothing.
class FileBaseObserver {
 public:
  virtual ~FileBaseObserver() = default;
  // An area file that was missing has been created.
  virtual void CreatedAreaFile(const std::string& path) = 0;
  // An entry holding the imported file's name is written over; the name as it was recorded.
  virtual void ReplacingEntry(const std::string& oldName) = 0;
};

// Writes the file database. It keeps the names recorded in each area's header and index files
// from one import to the next, so a run reads each of those files once rather than once per file;
// a file whose size is not the one it left is read again.
class FileBase {
 public:
  // Without an observer nobody hears of created files and replaced entries.
  explicit FileBase(FileBaseObserver* observer = nullptr) : observer_(observer) {}

  // Records one file. An entry already holding that name (case ignored) is written over, the
  // first one when there are several; otherwise the records are appended. Missing area files are
  // created (and told to the observer); a missing IDX, HDR or TXT folder (error 3) or a failed
  // read or write throws dos::IoError.
  void AddToFileBase(const std::string& fileBaseDir, uint16_t area, const std::string& fileName,
                     uint32_t fileSize, const std::string& areaTag, uint32_t crc,
                     const std::vector<std::string>& descLines);

 private:
  // The names of one header or index file.
  struct RecordNames {
    int64_t fileSize = -1;  // the size they were taken at
    uint32_t recordCount = 0;
    FileBaseNames firstRecord;
  };
  struct Place {
    uint32_t record = 0;
    bool replaces = false;
    std::string oldName;  // the name as recorded in the entry written over
  };

  dos::File OpenOrCreate(const std::string& path);
  Place FindPlace(dos::File& file, size_t recordSize, bool skipEmptyNames, const std::string& key);
  void ReadNames(dos::File& file, size_t recordSize, bool skipEmptyNames, int64_t fileSize,
                 RecordNames& names);
  void WriteRecord(dos::File& file, size_t recordSize, bool skipEmptyNames, const std::string& key,
                   const Place& place, const std::string& record);

  FileBaseObserver* observer_;
  std::unordered_map<std::string, RecordNames> names_;  // by file path
};

}  // namespace ra
