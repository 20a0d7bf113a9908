// Whether two DOS paths name one file, so that a file is never copied onto itself (which would
// truncate it before it is read).
#pragma once

#include <string>

namespace pelk {

// True when both paths resolve to the same host path: drive mappings, case and separators are
// resolved, relative paths are taken from the current directory, and "." and ".." components
// are folded.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace pelk
