// Descriptions from the FILE_ID.DIZ inside a received archive.
#pragma once

#include <string>

#include "pelk/run.h"
#include "pelk/ticket.h"

namespace pelk {

inline constexpr const char* kDizName = "FILE_ID.DIZ";

// Replaces the ticket's description lines with those of the FILE_ID.DIZ in the received file
// (inbound + file name) when it is an archive that holds one, unpacked into a private folder
// (within UnpackLimit); otherwise the ticket's description stays. A FILE_ID.DIZ received on its
// own is a file like any other. Called only for files imported into a file area, after
// forwarding.
void DescriptionFromDiz(RunContext& ctx, TicketInfo& ticket);

// Appends a description line (its first kMaxDescLine characters) while fewer than kMaxDescLines
// are held.
void AddDescLine(TicketInfo& ticket, const std::string& text);

}  // namespace pelk
