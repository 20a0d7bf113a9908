// Recording imported files in RA's file database: three files per file area under the file
// database directory, a header and an index record per file and its description text.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dos/file.h"
#include "pelk/file_base_names.h"
#include "pelk/log.h"
#include "pelk/screen.h"

namespace pelk {

// The files of one area: DIR + "IDX\FDB" + number + ".IDX", and the same for HDR and TXT.
struct FileBaseFiles {
  std::string index;
  std::string header;
  std::string text;
};
FileBaseFiles FileBaseFilesOf(const std::string& fileBaseDir, uint16_t area);

// Writes the file database. It keeps the names recorded in each area's header and index files
// from one import to the next, so a run reads each of those files once rather than once per file;
// a file whose size is not the one it left is read again.
class FileBase {
 public:
  FileBase(Log& log, Screen& screen) : log_(log), screen_(screen) {}

  // Records one file. An entry already holding that name (case ignored) is written over, the
  // first one when there are several; otherwise the records are appended. Missing area files are
  // created (and logged); a missing IDX, HDR or TXT folder or a failed read or write throws
  // dos::IoError.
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

  Log& log_;
  Screen& screen_;
  std::unordered_map<std::string, RecordNames> names_;  // by file path
};

}  // namespace pelk
