/*
 * Ends a path in a separator, in place or on a copy.
 */
#include "fidoutil/path_text.h"

#include "dos/path.h"

namespace fido {

void AddBackslash(std::string& path) { dos::AddSeparator(path); }

std::string WithBackslash(std::string path) {
  AddBackslash(path);
  return path;
}

}  // namespace fido
