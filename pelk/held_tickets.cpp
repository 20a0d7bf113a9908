#include "pelk/held_tickets.h"

#include <vector>

#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "pelk/link_ticket.h"

namespace pelk {

void ReleaseHeldTickets(const std::string& inboundDir, Log& log) {
  std::vector<dos::FindEntry> held;
  const dos::Status found = dos::FindFiles(inboundDir + "*" + kHeldTicketExtension, 0, held);
  if (found.Code() == dos::kFileNotFound) return;
  dos::ThrowIfError(found);
  for (const dos::FindEntry& entry : held) {
    const std::string from = inboundDir + entry.name;
    const std::string to =
        inboundDir + entry.name.substr(0, entry.name.find('.')) + kLinkTicketExtension;
    const dos::Status renamed = dos::Rename(from, to);
    // The other ticket of that name is still waiting in the inbound; replacing it would lose it.
    if (renamed.Code() == dos::kAccessDenied && dos::Exists(to)) {
      log.Warn("held ticket " + from + " kept: " + to + " exists");
      continue;
    }
    dos::ThrowIfError(renamed);
  }
}

}  // namespace pelk
