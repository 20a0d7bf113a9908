// A private folder inside another, for unpacking into: nothing unpacked reaches the folder around
// it until pelk moves it there, one file at a time and never over a file that is there.
#pragma once

#include <string>
#include <vector>

namespace pelk {

class StagingFolder {
 public:
  // Creates a new private folder in the parent (ending in a separator), named as the system's
  // temporaries are (dos/temporary_files.h), so that the next run removes one a stopped run left;
  // throws dos::IoError.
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
