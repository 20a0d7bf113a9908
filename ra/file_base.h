// Recording imported files in RA's file database: three files per file area under the file
// database directory, a header and an index record per file and its description text.
#pragma once

#include <chrono>
#include <cstddef>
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

// Writes the file database. It keeps each area's three files open from one import to the next
// (the areas used last, up to kOpenAreas of them), and the names recorded in each area's header
// and index files, so a run opens and reads each of those files once rather than once per file.
// Another program may write the files meanwhile: their sizes are read at every import, a file
// whose size is not the one it left is read again, and a name is checked on disk before its entry
// is written over. One that removes a file or puts another in its place is seen at the first
// import after its files were last found under their names more than `recheckAfter` ago: those
// are opened again by name (imports within that time went to the file it replaced, as they would
// to a file replaced while it was open for one import).
class FileBase {
 public:
  static constexpr size_t kOpenAreas = 16;
  static constexpr std::chrono::steady_clock::duration kRecheckAfter = std::chrono::seconds(1);

  // Without an observer nobody hears of created files and replaced entries.
  explicit FileBase(FileBaseObserver* observer = nullptr,
                    std::chrono::steady_clock::duration recheckAfter = kRecheckAfter)
      : observer_(observer), recheckAfter_(recheckAfter) {}

  // Records one file. An entry already holding that name (case ignored) is written over, the
  // first one when there are several; otherwise the records are appended. Missing area files are
  // created (and told to the observer); a missing IDX, HDR or TXT folder (error 3) or a failed
  // open, read, write or close throws dos::IoError. Committing the files is the caller's.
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
  // One area's files, open.
  struct OpenArea {
    dos::File index;
    dos::File header;
    dos::File text;
    std::chrono::steady_clock::time_point foundAt;  // when they were last found under their names
    uint64_t lastUse = 0;
  };

  // The area's files, opened or created when they are not open or no longer under their names.
  OpenArea& AreaFiles(const std::string& fileBaseDir, uint16_t area);
  // Closes the area used longest ago.
  void CloseLeastRecent();
  void OpenOrCreate(dos::File& file, const std::string& path);
  Place FindPlace(dos::File& file, size_t recordSize, bool skipEmptyNames, const std::string& key);
  void ReadNames(dos::File& file, size_t recordSize, bool skipEmptyNames, int64_t fileSize,
                 RecordNames& names);
  void WriteRecord(dos::File& file, size_t recordSize, bool skipEmptyNames, const std::string& key,
                   const Place& place, const std::string& record);

  FileBaseObserver* observer_;
  std::chrono::steady_clock::duration recheckAfter_;
  std::unordered_map<std::string, RecordNames> names_;  // by file path
  std::unordered_map<std::string, OpenArea> open_;      // by the index file's path
  uint64_t uses_ = 0;
};

}  // namespace ra
