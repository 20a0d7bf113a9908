#include "pelk/description_from_diz.h"

namespace pelk {

// Finds no FILE_ID.DIZ yet, so the ticket's description stays: the archivers replace this
// definition.
void DescriptionFromDiz(RunContext&, TicketInfo&) {}

}  // namespace pelk
