#include "pelk/unpack_archives.h"

namespace pelk {

// Unpacking needs the archivers; until they are built, ticket archives wait in the inbound.
void UnpackTicketArchives(RunContext&) {}

}  // namespace pelk
