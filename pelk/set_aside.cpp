#include "pelk/set_aside.h"

#include "dos/path.h"
#include "fidoutil/file_helpers.h"

namespace pelk {

namespace {

constexpr const char* kUnpackableExtension = ".BAD";

// The name without its last extension ("" for a name that is all extension, such as ".x").
std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
}

}  // namespace

std::string SetAsideTicket(const std::string& ticketPath, const std::string& extension) {
  return fido::RenameToFreeName(ticketPath, dos::DirectoryPart(ticketPath) +
                                                WithoutExtension(dos::NamePart(ticketPath)) +
                                                extension);
}

std::string SetAsideArchive(const std::string& archivePath) {
  return fido::RenameToFreeName(archivePath, archivePath + kUnpackableExtension);
}

}  // namespace pelk
