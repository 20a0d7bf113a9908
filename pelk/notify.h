// File-attach netmail: tells the mailer to send a file to a link.
#pragma once

#include <string>

#include "fidoutil/address.h"

namespace pelk {

// The sender name of every file attach.
inline constexpr const char* kFileAttachFrom = "Pelk 2.0";

// Writes one file-attach message into the netmail folder: from the origin to the destination,
// addressed to the name, with the full path of the file to send as its subject; private, kill
// after sending, file attached, local and hold for pickup, with no text. A message that cannot be
// stored (a missing folder, a full disk) throws dos::IoError: without its attach a file waiting in
// an outbound is never sent, so the run stops and the ticket is processed again.
void SendFileAttach(const std::string& netmailDir, const std::string& toName,
                    const std::string& subject, const fido::FidoAddress& origin,
                    const fido::FidoAddress& destination);

}  // namespace pelk
