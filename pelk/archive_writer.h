// Writing ZIP archives (through libarchive) and LHA archives (lha_writer) in process: the
// ALLTICS archives of links.
#pragma once

#include <string>
#include <vector>

namespace pelk {

// Adds the files (paths) to the ZIP archive at the path, creating it when it does not exist; an
// entry of the same name (any case) is replaced, the other entries are kept. The new archive is
// written to a temporary file in the archive's folder and renamed over the old one, so the old
// one stays whole until the new one is. Returns "" or what failed; on failure nothing changed.
std::string AddToZip(const std::string& archivePath, const std::vector<std::string>& files);

// The same for an LHA archive; the old entries, of any method and header level, are kept
// stored ("-lh0-") with level-2 headers, as the new ones are.
std::string AddToLha(const std::string& archivePath, const std::vector<std::string>& files);

}  // namespace pelk
