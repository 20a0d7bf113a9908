// Storing the netmail mirt writes: replies, help messages and the uplink request.
//
// Every one is a private local netmail, not yet sent, dated when it is stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/status.h"
#include "fidoutil/address.h"
#include "msgbase/msg_base.h"

namespace mirt {

struct NetmailMessage {
  std::string toName;
  std::string fromName;
  std::string subject;
  fido::FidoAddress orig;
  fido::FidoAddress dest;
  bool killSent = false;  // the uplink request goes away once the mailer has sent it
  std::vector<std::string> lines;
};

// The area identifier of the netmail folder: "F" and the folder.
std::string NetmailAreaId(const std::string& netmailPath);

// Writes the message into an area open as netmail; the result of WriteMessage.
uint16_t StoreNetmail(msgbase::MsgBase& area, const NetmailMessage& message);

// Writes the message into the netmail folder (made when missing) through a *.MSG base of its
// own; the failure of the step that failed.
dos::Status StoreInFolder(const std::string& netmailPath, const NetmailMessage& message);

}  // namespace mirt
