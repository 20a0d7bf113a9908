/*
 * Leaves the folder comparison to dos::SameFile, passing both paths unchanged.
 */
#include "pelk/same_folder.h"

#include "dos/fsops.h"

namespace pelk {

bool SameFolder(const std::string& a, const std::string& b) { return dos::SameFile(a, b); }

}  // namespace pelk
