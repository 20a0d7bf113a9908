// The flow lines pelk owes the links' flow files, kept beside the configuration until a run
// writes them: those asked for since the last flush, and those of links that were busy. The
// copies and tickets they name are in the links' folders, the journal may say their tickets are
// done with and their received files may be gone, so this list is what still says they are to
// be sent.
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

// Adds the lines at the end of the list in one write; the file and its folder join `commits`.
// Throws dos::IoError.
void AppendPendingFlowLines(const std::string& path, const std::vector<PendingFlowLine>& lines,
                            dos::CommitBatch& commits);

// Keeps exactly these lines at `path`: written whole under a temporary name that replaces the
// old list in one step, or the file removed when there are none. The file and its folder join
// `commits`. Throws dos::IoError.
void StorePendingFlowLines(const std::string& path, const std::vector<PendingFlowLine>& lines,
                           dos::CommitBatch& commits);

}  // namespace pelk
