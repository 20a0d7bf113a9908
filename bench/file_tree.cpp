/*
 * Lists the regular files below a folder and compares two such listings by path and size; contents
 * are not read, so different bytes of equal length count as agreement.
 */
#include "bench/file_tree.h"

#include <filesystem>

namespace bench {

namespace fs = std::filesystem;

FileTree ListTree(const std::string& folder) {
  FileTree tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are left out, so an empty one does not show up as a difference.
    if (entry.is_regular_file()) {
      tree[fs::relative(entry.path(), folder).string()] = entry.file_size();
    }
  }
  return tree;
}

std::vector<std::string> TreeDifferences(const FileTree& first, const char* firstName,
                                         const FileTree& second, const char* secondName) {
  std::vector<std::string> lines;
  for (const auto& [path, size] : first) {
    const auto other = second.find(path);
    if (other == second.end()) {
      lines.push_back(path + ": only in " + firstName + " (" + std::to_string(size) + " bytes)");
    } else if (other->second != size) {
      lines.push_back(path + ": " + std::to_string(size) + " bytes in " + firstName + ", " +
                      std::to_string(other->second) + " in " + secondName);
    }
  }
  // Sizes were compared in the first pass; this one adds only the paths it could not meet, so no
  // path is reported twice.
  for (const auto& [path, size] : second) {
    if (first.count(path) == 0) {
      lines.push_back(path + ": only in " + secondName + " (" + std::to_string(size) + " bytes)");
    }
  }
  return lines;
}

}  // namespace bench
