// Whether a received ticket may be processed: its sender and password (its file name, which
// becomes a path, is checked with fido::IsSafeFileName).
#pragma once

#include <string>

#include "config/configuration.h"
#include "pelk/ticket.h"

namespace pelk {

struct SenderCheck {
  bool accepted = false;
  // One of pelk's own held tickets (sent from the main address in a pass-through echo): it may
  // release its file to nobody.
  bool ownHeldTicket = false;
  std::string reason;  // why it is refused: "no sender", "sender X is not a link", ...
  std::string hint;    // what the sysop can check or put right
};

// A ticket is accepted when its sender is a configured link and its Pw equals that link's
// password without regard to case, or when it is one of pelk's own held tickets: sent from the
// main address in an echo with no file area and with links, its last Path line the main
// address's. Any other ticket from the main address in such an echo is refused: it would wait in
// the inbound for good, sent to nobody.
SenderCheck CheckTicketSender(const config::Configuration& config, const TicketInfo& ticket,
                              const config::FileEcho& echo);

}  // namespace pelk
