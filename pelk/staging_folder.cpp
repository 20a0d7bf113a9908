/*
 * Ties a temporary folder's life to an object; the destructor deletes what the same listing
 * offered to callers still finds.
 */
#include "pelk/staging_folder.h"

#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/temporary_files.h"

namespace pelk {
StagingFolder::StagingFolder(const std::string& parentDir) {
  dos::ThrowIfError(dos::MakeTemporaryFolder(parentDir, path_));
  // Names are appended straight to path_, so the separator must be there.
  dos::AddSeparator(path_);
}

StagingFolder::~StagingFolder() {
  for (const std::string& name : Files()) (void)dos::Delete(path_ + name);
  (void)dos::RemoveDir(path_);
}

std::vector<std::string> StagingFolder::Files() const {
  std::vector<dos::FindEntry> entries;
  std::vector<std::string> names;
  // A failed search yields an empty list, so the destructor then deletes no files.
  if (!dos::FindFiles(path_ + "*.*", dos::kAttrHidden, entries).Ok()) return names;
  for (const dos::FindEntry& entry : entries) names.push_back(entry.name);
  return names;
}

}  // namespace pelk
