// Writing ZIP archives in process (the ALLTICS archives of links), through libarchive.
#pragma once

#include <string>
#include <vector>

namespace pelk {

// Adds the files (paths) to the ZIP archive at the path, creating it when it does not exist; an
// entry of the same name (any case) is replaced, the other entries are kept. The new archive is
// written to a temporary file in the archive's folder and renamed over the old one, so the old
// one stays whole until the new one is. Returns "" or what failed; on failure nothing changed.
std::string AddToZip(const std::string& archivePath, const std::vector<std::string>& files);

}  // namespace pelk
