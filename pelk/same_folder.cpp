#include "pelk/same_folder.h"

#include <vector>

#include "dos/fsops.h"
#include "dos/path.h"

namespace pelk {

namespace {

// The absolute host path with "." and ".." folded and separators single; empty when the path
// cannot be resolved.
std::string CanonicalHostPath(const std::string& dosPath) {
  std::string host;
  if (dos::HostPath(dosPath, host) != 0) return "";
  if (host.empty() || host[0] != '/') {
    std::string current;
    if (dos::CurrentDir(current) != 0) return "";
    host = current + host;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= host.size()) {
    size_t end = host.find('/', start);
    if (end == std::string::npos) end = host.size();
    const std::string part = host.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string canonical;
  for (const std::string& part : parts) canonical += "/" + part;
  return canonical;
}

}  // namespace

bool SameFolder(const std::string& a, const std::string& b) {
  const std::string first = CanonicalHostPath(a);
  return !first.empty() && first == CanonicalHostPath(b);
}

}  // namespace pelk
