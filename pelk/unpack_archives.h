// Unpacking the ticket archives that links send (files matching the ALLTICS mask) into the inbound.
#pragma once

#include "pelk/run.h"

namespace pelk {

void UnpackTicketArchives(RunContext& ctx);

}  // namespace pelk
