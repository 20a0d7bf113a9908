#include "mirt/set_aside_request.h"

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/path.h"

namespace mirt {
namespace {

constexpr int kMaxAlternatives = 9999;

}  // namespace

std::string SetAsideRequest(const std::string& netmailDir, int32_t number) {
  std::string folder = netmailDir;
  dos::AddSeparator(folder);
  const std::string name = folder + std::to_string(number);
  const std::string message = name + ".msg";
  for (int n = 0; n <= kMaxAlternatives; ++n) {
    const std::string target =
        name + (n == 0 ? "" : "_" + std::to_string(n)) + kRefusedRequestExtension;
    const int rc = dos::Rename(message, target);
    if (rc == 0) return target;
    // A rename onto an existing name fails as access denied; only then is the next name tried.
    if (rc != dos::kAccessDenied || !dos::Exists(target)) dos::ThrowIfError(rc, "rename", message);
  }
  throw dos::IoError(dos::kAccessDenied, "rename", message);
}

}  // namespace mirt
