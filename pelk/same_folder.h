// Whether two DOS directory paths name one folder, so that a file is never copied onto itself
// (which would truncate it before it is read).
#pragma once

#include <string>

namespace pelk {

// True when both name one existing host folder, however they reach it: drive mappings, case,
// separators, "." and "..", relative paths and symbolic links. A file name appended to both then
// names one file.
bool SameFolder(const std::string& a, const std::string& b);

}  // namespace pelk
