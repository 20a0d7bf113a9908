// Where a binkley-style outbound keeps what the mailer sends a link: the flow file that lists the
// files, and the busy flag whoever changes it holds. Names in lower case, as the mailer on Linux
// makes and reads them.
#pragma once

#include <string>

#include "fidoutil/address.h"

namespace pelk {

struct FlowFileNames {
  std::string folder;    // the zone's folder, or the point's folder in it; with its separator
  std::string flowFile;  // NNNNFFFF.?lo, or 0000PPPP.?lo in the point's folder
  std::string busyFlag;  // NNNNFFFF.bsy beside it, or 0000PPPP.bsy in the point's folder
};

// `root` is our own zone's folder; another zone's is beside it, the root's name with "." and the
// zone in three hex digits. A zone 0 (left out) is our own. `flavour` is the flow file's letter.
FlowFileNames FlowFileNamesOf(const std::string& root, uint16_t ownZone,
                              const fido::FidoAddress& address, char flavour);

// The line that has the mailer send the file (a DOS path, resolved to the host's) and delete it
// once sent: "^" and the absolute host path. The mailer knows nothing of DOS paths.
std::string FlowLine(const std::string& path);

}  // namespace pelk
