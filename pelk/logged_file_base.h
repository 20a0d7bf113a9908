// pelk's use of the file database writer: the files it creates and the entries it writes over
// show in the log and on the screen, and a missing folder stops the run with the fix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pelk/log.h"
#include "pelk/screen.h"
#include "ra/file_base.h"

namespace pelk {

class LoggedFileBase {
 public:
  LoggedFileBase(Log& log, Screen& screen) : observer_(log, screen), fileBase_(&observer_) {}

  // ra::FileBase::AddToFileBase; a missing IDX, HDR or TXT folder throws IoErrorWithFix.
  void AddToFileBase(const std::string& fileBaseDir, uint16_t area, const std::string& fileName,
                     uint32_t fileSize, const std::string& areaTag, uint32_t crc,
                     const std::vector<std::string>& descLines);

 private:
  class Observer : public ra::FileBaseObserver {
   public:
    Observer(Log& log, Screen& screen) : log_(log), screen_(screen) {}
    void CreatedAreaFile(const std::string& path) override;
    void ReplacingEntry(const std::string& oldName) override;

   private:
    Log& log_;
    Screen& screen_;
  };

  Observer observer_;
  ra::FileBase fileBase_;
};

}  // namespace pelk
