// Appending to a link's flow file, which the caller holds the busy flag of.
#pragma once

#include <string>
#include <vector>

#include "dos/commit_batch.h"

namespace pelk {

// Appends the lines that the flow file does not hold yet (any line it holds, in any form the
// mailer left it, counts), in their order, in one write at its end: a reader never sees half a
// line, and a run done again adds nothing twice. A line whose file is gone (a stopped run's,
// sent some other way) is left out. The flow file and its folder join `commits`. The folder is
// made when missing; the flow file too. The number of lines added; throws dos::IoError.
size_t AppendFlowLines(const std::string& flowFile, const std::vector<std::string>& lines,
                       dos::CommitBatch& commits);

// Makes the folder (and the one above it) when missing; throws dos::IoError.
void MakeFlowFolder(const std::string& folder);

}  // namespace pelk
