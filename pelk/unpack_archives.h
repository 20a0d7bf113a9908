// Unpacking the ticket archives that links send (files matching the ALLTICS mask) into the inbound.
#pragma once

#include "pelk/run.h"

namespace pelk {

// Unpacks every file of the inbound that matches the ALLTICS mask into a private folder there,
// then moves each file it gave into the inbound without replacing any (a taken name gets a free
// one, logged), makes them durable and deletes the archive. An archive whose program is missing
// stays for a later run; one that is no archive pelk can unpack, is damaged or unpacks to more
// than its limit (UnpackLimit) is set aside as NAME.EXT.BAD with its reason in the log, after
// what came out of a damaged one whole has moved in.
void UnpackTicketArchives(RunContext& ctx);

}  // namespace pelk
