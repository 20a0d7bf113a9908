// The name an archive entry may take in the folder it is unpacked into. Archives come from links,
// so their entry names are outside input: they must not reach past that folder.
#pragma once

#include <string>

namespace pelk {

// The stored name without its folder parts ("\" and "/" both separate them, a drive's "X:" too);
// empty when nothing safe is left: an empty name, "." or "..", a name holding a control character
// (bytes below 20h and 7Fh), or one longer than file systems take (255 bytes), which could only
// fail. Such an entry is skipped.
std::string SafeEntryName(const std::string& storedName);

}  // namespace pelk
