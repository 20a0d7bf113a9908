// Unpacking the ticket archives that links send (files matching the ALLTICS mask) into the inbound.
#pragma once

#include "pelk/run.h"

namespace pelk {

// Unpacks every file of the inbound that matches the ALLTICS mask into the inbound, then deletes
// it, whether it was an archive or not; an archive whose program is missing stays for a later run.
void UnpackTicketArchives(RunContext& ctx);

}  // namespace pelk
