// Renaming without replacing: a refused ticket or an archive that gave nothing is set aside in the
// inbound under another extension, so that no later scan takes it up and the sysop finds it with
// its reason in the log; an unpacked file whose name is taken there gets a free one.
#pragma once

#include <string>

namespace pelk {

// Renames the ticket to its name with the extension (".SEC", ".BAD") in place of its own, at a
// free name (fido::RenameToFreeName). Returns the new path.
std::string SetAsideTicket(const std::string& ticketPath, const std::string& extension);

// Renames a file that matched the ALLTICS mask but could not be unpacked to its whole name with
// ".BAD" after it (ALLTICS.001 becomes ALLTICS.001.BAD, which that mask no longer matches), at a
// free name. Returns the new path.
std::string SetAsideArchive(const std::string& archivePath);

}  // namespace pelk
