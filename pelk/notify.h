// File-attach netmail: tells the mailer to send a file to a link.
#pragma once

#include <string>

#include "fidoutil/address.h"

namespace pelk {

// Writes one file-attach message into the netmail folder: from the origin to the destination,
// addressed to the name, with the full path of the file to send as its subject. Failures of the
// netmail folder are not reported (the attach is then missing).
void SendFileAttach(const std::string& netmailDir, const std::string& toName,
                    const std::string& subject, const fido::FidoAddress& origin,
                    const fido::FidoAddress& destination);

}  // namespace pelk
