// Held tickets (".XTC") wait out the run in which they were written and become ".TIC" again at
// its end, for the next run to process.
#pragma once

#include <string>

#include "pelk/log.h"

namespace pelk {

// Renames every held ticket of the inbound to its name before the first "." plus ".TIC". A
// held ticket whose new name is taken stays held, with a warning (standard error and the log),
// and is tried again by the next run. Throws dos::IoError on any other failure.
void ReleaseHeldTickets(const std::string& inboundDir, Log& log);

}  // namespace pelk
