// The report of the files received in a run, posted into the RA message area of !TICKET.
#pragma once

#include "pelk/run.h"

namespace pelk {

// Posts the report buffer as one message and empties it.
void PostReport(RunContext& ctx);

}  // namespace pelk
