// Whether two DOS directory paths name one folder, so that a file is never copied onto itself
// (which would truncate it before it is read).
#pragma once

#include <string>

namespace pelk {

// True when both resolve to the same host folder: drive mappings, case and separators are
// resolved, relative paths are taken from the current directory, and "." and ".." components
// are folded. A file name appended to both then names one file.
bool SameFolder(const std::string& a, const std::string& b);

}  // namespace pelk
