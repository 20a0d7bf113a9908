// A private folder inside another, for an outside program to unpack into: nothing it writes
// reaches the folder around it until pelk moves it there.
#pragma once

#include <string>
#include <vector>

namespace pelk {

class StagingFolder {
 public:
  // Creates a new hidden folder in the parent (ending in a separator); throws dos::IoError.
  explicit StagingFolder(const std::string& parentDir);
  // Removes the files left in it, then the folder. An outside program that made folders in it
  // leaves it behind: nothing is removed below it, since a folder there might lead anywhere.
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // The folder, ending in a separator.
  const std::string& Path() const { return path_; }
  // The names of the files in it.
  std::vector<std::string> Files() const;

 private:
  std::string path_;
};

}  // namespace pelk
