/*
 * Passes entries to the file database writer, which calls Observer back to log and show what it
 * creates or replaces.
 */
#include "pelk/logged_file_base.h"

#include "pelk/fix_hint.h"

namespace pelk {

void LoggedFileBase::AddToFileBase(const std::string& fileBaseDir, uint16_t area,
                                   const std::string& fileName, uint32_t fileSize,
                                   const std::string& areaTag, uint32_t crc,
                                   const std::vector<std::string>& descLines) {
  // When a folder is missing, the error that leaves here has this advice in its text.
  WithFix("make the folders IDX, HDR and TXT in the file database folder that CONFIG.RA names",
          [&] {
            fileBase_.AddToFileBase(fileBaseDir, area, fileName, fileSize, areaTag, crc, descLines);
          });
}

// Bears the "!!" of a warning but goes through WriteLog, not Warn.
void LoggedFileBase::Observer::CreatedAreaFile(const std::string& path) {
  log_.WriteLog("!! Created filebase file: " + path);
  screen_.ShowMessage("Created filebase file " + path);
}

void LoggedFileBase::Observer::ReplacingEntry(const std::string& oldName) {
  log_.WriteLog("   ...replacing old file " + oldName);
  screen_.ShowMessage("Replaced old file " + oldName);
}

}  // namespace pelk
