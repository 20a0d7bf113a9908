// Making a planned system on disk: first every obstacle looked for, so that a system that cannot
// be made leaves the folder as it was; then its folders and files, never over an existing file.
#pragma once

#include <string>

#include "tools/pelk_setup/skeleton.h"

namespace pelk_setup {

// What keeps the system from being made, as one line naming the file or folder and what to do;
// empty when nothing does. Looks only, changes nothing.
std::string SkeletonObstacle(const Skeleton& skeleton);

// Makes the missing folders (DIR's missing parents too) and writes the files, each created new.
// Throws dos::IoError naming the operation and path that failed.
void MakeSkeleton(const Skeleton& skeleton);

}  // namespace pelk_setup
