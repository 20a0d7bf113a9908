// pelk's rules for the file a ticket names, shared by received tickets and hatched files.
#pragma once

#include <string>

#include "config/configuration.h"

namespace pelk {

// Whether the echo's files are imported into an RA file area (neither KILL nor pass-through).
bool FilesIntoArea(const config::FileEcho& echo);

// Why the file name cannot be used for the echo, or "" when it can. A name that would name a
// file outside the inbound is never acted on; a name longer than RA's file database holds could
// only be recorded cut, under another file's name.
std::string FileNameFault(const std::string& name, const config::FileEcho& echo);

}  // namespace pelk
