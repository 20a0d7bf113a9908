// File-attach netmail: tells the mailer to send a file to a link.
#pragma once

#include <cstdint>
#include <string>

#include "fidoutil/address.h"

namespace pelk {

// The sender name of every file attach.
inline constexpr const char* kFileAttachFrom = "Pelk 2.0";

// Writes one file-attach message into the netmail folder: from the origin to the destination,
// addressed to the name, with the full path of the file to send as its subject; private, kill
// after sending, file attached, local and hold for pickup, with no text. Returns 0, or the code of
// what kept the message from being stored (a missing folder, a write error): the attach is then
// missing and only the caller can say so.
uint16_t SendFileAttach(const std::string& netmailDir, const std::string& toName,
                        const std::string& subject, const fido::FidoAddress& origin,
                        const fido::FidoAddress& destination);

}  // namespace pelk
