// Descriptions from the FILE_ID.DIZ inside a received archive.
#pragma once

#include "pelk/run.h"
#include "pelk/ticket.h"

namespace pelk {

// Replaces the ticket's description lines with those of the FILE_ID.DIZ in the received file
// (inbound + file name), when the archive has one; otherwise the ticket's description stays.
// Called only for files imported into a file area, after forwarding.
void DescriptionFromDiz(RunContext& ctx, TicketInfo& ticket);

}  // namespace pelk
