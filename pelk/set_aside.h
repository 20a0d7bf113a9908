// Setting a refused ticket aside in the inbound under another extension, so that no later scan
// takes it up and the sysop finds it with its reason in the log.
#pragma once

#include <string>

namespace pelk {

// Renames the ticket to its name with the extension (".SEC", ".BAD"), or, when that name is
// taken, to NAME_1.EXT, NAME_2.EXT, ...: nothing is overwritten. Returns the new path. Throws
// dos::IoError when the rename fails for another reason.
std::string SetAsideTicket(const std::string& ticketPath, const std::string& extension);

}  // namespace pelk
