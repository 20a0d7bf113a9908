// RA's CONFIG.RA, MESSAGES.RA and FILES.RA over any bytes (three pieces in that order). A file
// too short or missing is an IoError, as for pelk; whatever is read names a Hudson board or a JAM
// base, and every file area directory ends in a separator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "fuzz/fuzz_files.h"
#include "ra/ra_data.h"

namespace {

bool NamesABase(const ra::RaMsgArea& area) {
  return area.areaId.empty() || area.areaId[0] == 'H' || area.areaId[0] == 'J';
}

bool EndsInSeparator(const std::string& dir) {
  return dir.empty() || dir.back() == '\\' || dir.back() == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> pieces = fuzz::SplitFiles(data, size, 3);
  const std::string dir = fuzz::ScratchDir() + "ra/";
  fuzz::PlaceFiles(dir,
                   {{"CONFIG.RA", pieces[0]}, {"MESSAGES.RA", pieces[1]}, {"FILES.RA", pieces[2]}});
  ra::RaData ra;
  try {
    ra = ra::LoadRaData(dir);
  } catch (const dos::IoError&) {
    return 0;
  }
  for (const ra::RaMsgArea& area : ra.msgAreas) {
    fuzz::Require(NamesABase(area), "a message area naming a base");
  }
  for (const ra::RaFileArea& area : ra.fileAreas) {
    fuzz::Require(EndsInSeparator(area.directory), "a file area directory's separator");
  }
  fuzz::Require(EndsInSeparator(ra.fileBaseDir), "the file database root's separator");
  return 0;
}
