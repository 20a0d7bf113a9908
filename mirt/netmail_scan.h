// Finding the requests in the netmail folder: every message addressed to one of the robot's names.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fidoutil/address.h"
#include "mirt/replies.h"
#include "msgbase/msg_base.h"

namespace mirt {

struct Request {
  int32_t number = 0;   // the message in the netmail area
  Requester sender;     // the sender's name and origin address
  std::string subject;  // carries the link's password
  std::string text;     // the whole text, lines ended by CR
  std::string stamp;    // the header's date and time
};

// The CRC-32 of everything that makes the request the one it is (sender, subject, stamp, text), to
// tell it from another message that later takes its number.
uint32_t RequestIdentity(const Request& request);

// "pelk", "PELK", "mirt" or "MIRT", exactly.
bool IsRequestName(std::string_view toName);

// The requests of the netmail area, in number order. Whatever their destination and attributes,
// only the addressee name decides, except that a local message from the own address is one this
// system sends out (the uplink's robot may well answer to the same name) and no request to it.
std::vector<Request> ScanRequests(msgbase::MsgBase& area, const fido::FidoAddress& ownAddress);

// The current message as a request, its header read.
Request CurrentRequest(msgbase::MsgBase& area);

// The MSGID lines of the messages this system stored in the area (local, from the own address).
std::set<std::string> StoredMsgidLines(msgbase::MsgBase& area, const fido::FidoAddress& ownAddress);

// The current message's text up to its end.
std::string ReadMessageText(msgbase::MsgBase& area);

}  // namespace mirt
