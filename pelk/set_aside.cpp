#include "pelk/set_aside.h"

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"

namespace pelk {

namespace {

constexpr int kMaxAlternatives = 9999;

}  // namespace

std::string SetAsideTicket(const std::string& ticketPath, const std::string& extension) {
  const std::string directory = dos::DirectoryPart(ticketPath);
  std::string base = dos::NamePart(ticketPath);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  for (int n = 0; n <= kMaxAlternatives; ++n) {
    const std::string target =
        directory + base + (n == 0 ? "" : "_" + std::to_string(n)) + extension;
    const int rc = dos::Rename(ticketPath, target);
    if (rc == 0) return target;
    // A rename onto an existing name fails as access denied; only then try the next name.
    if (rc != dos::kAccessDenied || !dos::Exists(target)) {
      dos::ThrowIfError(rc, "rename", ticketPath);
    }
  }
  throw dos::IoError(dos::kAccessDenied, "rename", ticketPath);
}

}  // namespace pelk
