#include "pelk/staging_folder.h"

#include <unistd.h>

#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/number_text.h"

namespace pelk {
namespace {

constexpr int kMaxAttempts = 1000;

}  // namespace

StagingFolder::StagingFolder(const std::string& parentDir) {
  int code = dos::kAccessDenied;
  for (int n = 0; n < kMaxAttempts && code == dos::kAccessDenied; ++n) {
    path_ = parentDir + kPrivateFolderPrefix + std::to_string(getpid()) + "-" + fido::ZeroPad(n, 3);
    code = dos::MakeDir(path_);
  }
  dos::ThrowIfError(code, "make directory", path_);
  dos::AddSeparator(path_);
}

StagingFolder::~StagingFolder() {
  for (const std::string& name : Files()) dos::Delete(path_ + name);
  dos::RemoveDir(path_);
}

std::vector<std::string> StagingFolder::Files() const {
  std::vector<dos::FindEntry> entries;
  std::vector<std::string> names;
  if (dos::FindFiles(path_ + "*.*", dos::kAttrHidden, entries) != dos::kOk) return names;
  for (const dos::FindEntry& entry : entries) names.push_back(entry.name);
  return names;
}

}  // namespace pelk
