/*
 * Copies a read ticket's fields to the screen; front() needs a line, so the empty check precedes
 * it.
 */
#include "pelk/ticket_on_screen.h"

namespace pelk {

void ShowTicket(Screen& screen, const TicketInfo& ticket) {
  screen.ShowFileName(ticket.fileName);
  screen.ShowArea(ticket.area);
  if (ticket.descLines.empty()) return;
  screen.ShowDescType(ticket.longDescSeen ? DescType::kLongDesc : DescType::kLine);
  screen.ShowDescription(ticket.descLines.front());
}

}  // namespace pelk
