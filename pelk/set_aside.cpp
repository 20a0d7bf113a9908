#include "pelk/set_aside.h"

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"

namespace pelk {

namespace {

constexpr int kMaxAlternatives = 9999;
constexpr const char* kUnpackableExtension = ".BAD";

// The name without its last extension ("" for a name that is all extension, such as ".x").
std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
}

}  // namespace

std::string RenameToFreeName(const std::string& from, const std::string& wanted) {
  const std::string directory = dos::DirectoryPart(wanted);
  const std::string name = dos::NamePart(wanted);
  const std::string base = WithoutExtension(name);
  const std::string extension = name.substr(base.size());
  for (int n = 0; n <= kMaxAlternatives; ++n) {
    const std::string target =
        n == 0 ? wanted : directory + base + "_" + std::to_string(n) + extension;
    const int rc = dos::Rename(from, target);
    if (rc == 0) return target;
    // A rename onto an existing name fails as access denied; only then try the next name.
    if (rc != dos::kAccessDenied || !dos::Exists(target)) dos::ThrowIfError(rc, "rename", from);
  }
  throw dos::IoError(dos::kAccessDenied, "rename", from);
}

std::string SetAsideTicket(const std::string& ticketPath, const std::string& extension) {
  return RenameToFreeName(ticketPath, dos::DirectoryPart(ticketPath) +
                                          WithoutExtension(dos::NamePart(ticketPath)) + extension);
}

std::string SetAsideArchive(const std::string& archivePath) {
  return RenameToFreeName(archivePath, archivePath + kUnpackableExtension);
}

}  // namespace pelk
