/*
 * Completes directory paths with a separator and tests whether a name can only mean a file inside
 * its folder.
 */
#include "fidoutil/path_text.h"

#include "dos/path.h"

namespace fido {

void AddBackslash(std::string& path) { dos::AddSeparator(path); }

std::string WithBackslash(std::string path) {
  AddBackslash(path);
  return path;
}

bool IsSafeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Read as unsigned, so bytes from 80h up are not taken for control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace fido
