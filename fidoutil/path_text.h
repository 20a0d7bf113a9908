// Path texts as the system builds them: directories end in a separator and names are appended.
#pragma once

#include <string>

namespace fido {

// Appends the path's own separator ("/" when the text uses "/" and no "\", else "\") unless the
// text is empty or already ends in "\" or "/". Paths are never cut, so there is always room.
void AddBackslash(std::string& path);
std::string WithBackslash(std::string path);

// A file name that names a file of the folder it is put into and nothing else: not empty, not "."
// or "..", without "/", "\", ":" or control characters.
bool IsSafeFileName(const std::string& name);

}  // namespace fido
