/*
 * Moves a refused request out of the numbered messages by a rename within its own folder.
 */
#include "mirt/set_aside_request.h"

#include "dos/path.h"
#include "fidoutil/file_helpers.h"

namespace mirt {

std::string SetAsideRequest(const std::string& netmailDir, int32_t number) {
  std::string folder = netmailDir;
  dos::AddSeparator(folder);
  const std::string name = folder + std::to_string(number);
  // Number 12 goes from 12.msg to 12.sec if free.
  return fido::RenameToFreeName(name + ".msg", name + kRefusedRequestExtension);
}

}  // namespace mirt
