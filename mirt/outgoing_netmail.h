// Storing the netmail mirt writes: replies, help messages and the uplink request.
//
// Every one is a private local netmail, not yet sent, dated when it is stored, and carries a
// MSGID line by which a later run can tell that it is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  std::optional<uint32_t> msgidSerial;  // the serial of its MSGID line, when it has one
  std::vector<std::string> lines;
  bool operator==(const NetmailMessage&) const = default;
};

// The MSGID control line of a message from `orig` with the serial: "\x01MSGID: 2:200/5 0012abcd";
// the prefix is the line up to the serial.
std::string MsgidPrefix(const fido::FidoAddress& orig);
std::string MsgidLine(const fido::FidoAddress& orig, uint32_t serial);

// The area identifier of the netmail folder: "F" and the folder.
std::string NetmailAreaId(const std::string& netmailPath);

// Writes the message into an area open as netmail; the result of WriteMessage.
uint16_t StoreNetmail(msgbase::MsgBase& area, const NetmailMessage& message);

}  // namespace mirt
