// The temporaries a stopped run left: at the start of a run, under the run lock, so that no other
// run of pelk or mirt is writing any of them.
#pragma once

#include "pelk/run.h"

namespace pelk {

// Removes the temporaries of ended processes (dos/temporary_files.h) from the inbound, the
// netmail folder and every link's outbound (with !BSO also the configuration's folder, where the
// flow lines owed wait, and the folders of the links' flow files), with one log line for each folder that held some.
// Nothing else is touched. A folder that cannot be cleaned is logged ("!!") and the run goes on:
// what it holds is kept for the next run to remove.
void RemoveLeftoverTemporaries(RunContext& ctx);

}  // namespace pelk
