#include "pelk/pack_link_tickets.h"

namespace pelk {

// Packing needs the archivers; until they are built, link tickets wait in the outbound folders.
void PackLinkTickets(RunContext&) {}

}  // namespace pelk
