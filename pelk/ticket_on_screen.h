// What the status screen shows of a ticket the reader has read.
#pragma once

#include "pelk/screen.h"
#include "pelk/ticket.h"

namespace pelk {

// Shows the ticket's file name and area, and its description with where it came from (its L
// lines, else its Desc line). A ticket without a description leaves the description as it is:
// a FILE_ID.DIZ may give one yet.
void ShowTicket(Screen& screen, const TicketInfo& ticket);

}  // namespace pelk
