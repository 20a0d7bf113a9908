#include "pelk/set_aside.h"

#include "dos/path.h"
#include "fidoutil/file_helpers.h"

namespace pelk {

std::string SetAsideTicket(const std::string& ticketPath, const std::string& extension) {
  std::string base = dos::NamePart(ticketPath);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return fido::RenameAside(ticketPath, dos::DirectoryPart(ticketPath) + base, extension);
}

}  // namespace pelk
