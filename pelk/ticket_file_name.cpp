/*
 * Checks a file name against the limits of the inbound, the file system and RA's file database,
 * and returns the first fault as text for a message.
 */
#include "pelk/ticket_file_name.h"

#include "fidoutil/number_text.h"
#include "fidoutil/path_text.h"
#include "pelk/ticket.h"
#include "ra/file_base_record.h"

namespace pelk {

bool FilesIntoArea(const config::FileEcho& echo) {
  return echo.areaNumber != config::FileEcho::kKillArea &&
         echo.areaNumber != config::FileEcho::kNoArea;
}

std::string FileNameFault(const std::string& name, const config::FileEcho& echo) {
  const auto characters = [](size_t n) {
    return fido::NumberText(static_cast<int64_t>(n)) + " characters";
  };
  if (!fido::IsSafeFileName(name)) return "bad file name";
  // A 300-character File value reaches here cut to 256, still one over the limit, so it is refused
  // rather than used shortened.
  if (name.size() > kMaxFileName) {
    return "file name longer than the " + characters(kMaxFileName) + " a file system holds";
  }
  if (FilesIntoArea(echo) && name.size() > ra::kFdbNameLength) {
    return "file name " + name + " is longer than the " + characters(ra::kFdbNameLength) +
           " RA's file database holds";
  }
  return "";
}

}  // namespace pelk
