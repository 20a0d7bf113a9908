// A private folder inside another, for unpacking into: nothing unpacked reaches the folder around
// it until pelk moves it there, one file at a time and never over a file that is there.
#pragma once

#include <string>
#include <vector>

namespace pelk {

// How every private folder's name begins: hidden, and no received file's name. The process id
// and a number follow (".pelk-unpack-4711-000"), so a later run can tell one a dead run left.
inline constexpr const char* kPrivateFolderPrefix = ".pelk-unpack-";

class StagingFolder {
 public:
  // Creates a new private folder in the parent (ending in a separator); throws dos::IoError.
  explicit StagingFolder(const std::string& parentDir);
  // Removes the files left in it, then the folder. An outside program that made folders in it
  // leaves it behind: nothing is removed below it, since a folder there might lead anywhere.
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // The folder, ending in a separator.
  const std::string& Path() const { return path_; }
  // The names of the files in it, hidden ones too.
  std::vector<std::string> Files() const;

 private:
  std::string path_;
};

}  // namespace pelk
