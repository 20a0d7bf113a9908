// The flow lines of links that were busy, kept beside the configuration until a run can write
// them: the copies and tickets they name are in the links' folders already and their received
// files gone, so this list is what still says they are to be sent.
#pragma once

#include <string>
#include <vector>

#include "dos/commit_batch.h"
#include "fidoutil/address.h"

namespace pelk {

inline constexpr const char* kPendingFlowLinesName = "PELK.FLO";

struct PendingFlowLine {
  fido::FidoAddress link;
  std::string line;  // as it goes into the flow file
  bool operator==(const PendingFlowLine&) const = default;
};

// The lines kept at `path`, in their order; none when there is no file. Throws dos::IoError.
std::vector<PendingFlowLine> LoadPendingFlowLines(const std::string& path);

// Keeps exactly these lines at `path`: written whole under a temporary name that replaces the
// old list in one step, or the file removed when there are none. The file and its folder join
// `commits`. Throws dos::IoError.
void StorePendingFlowLines(const std::string& path, const std::vector<PendingFlowLine>& lines,
                           dos::CommitBatch& commits);

}  // namespace pelk
