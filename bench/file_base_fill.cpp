/*
 * Builds an area's header, index and description files as three strings in memory and writes each
 * with one call, so filling costs no file access per entry.
 */
#include "bench/file_base_fill.h"

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "ra/file_base.h"
#include "ra/file_base_record.h"

namespace bench {

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  dos::File file;
  dos::ThrowIfError(file.Create(path));
  dos::ThrowIfError(file.Write(bytes.data(), bytes.size()));
}

}  // namespace

void MakeFileBaseFolders(const std::string& fileBaseDir) {
  for (const char* kind : {"IDX", "HDR", "TXT"}) {
    // Folders already there are kept, with whatever they hold.
    if (!dos::IsDirectory(fileBaseDir + kind)) {
      dos::ThrowIfError(dos::MakeDir(fileBaseDir + kind));
    }
  }
}

void FillFileArea(const std::string& fileBaseDir, uint16_t area, const std::string& areaTag,
                  int entries) {
  std::string header, index, text;
  for (int i = 0; i < entries; ++i) {
    ra::FileBaseEntry entry;
    entry.fileName = "OLD" + std::to_string(i) + ".ZIP";
    entry.areaTag = areaTag;
    // Taken before this entry's description is appended, so it is where that description will
    // start: 0 for the first entry, the length of one encoded description for the second.
    entry.descriptionOffset = static_cast<uint32_t>(text.size());
    header += ra::EncodeHeaderRecord(entry);
    index += ra::EncodeIndexRecord(entry);
    text += ra::EncodeDescription({"An old file"});
  }
  const ra::FileBaseFiles files = ra::FileBaseFilesOf(fileBaseDir, area);
  WriteBytes(files.header, header);
  WriteBytes(files.index, index);
  WriteBytes(files.text, text);
}

}  // namespace bench
