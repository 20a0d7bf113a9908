#include "pelk/ticket_auth.h"

#include "fidoutil/address.h"
#include "fidoutil/text.h"

namespace pelk {

SenderCheck CheckTicketSender(const config::Configuration& config, const TicketInfo& ticket,
                              const config::FileEcho& echo) {
  if (!ticket.hasSender) {
    return {false, false, "no sender", "a ticket names its sender on a From line"};
  }
  const std::string from = fido::AddrToText(ticket.sender);
  if (ticket.sender == config.main.mainAddress && echo.areaNumber == config::FileEcho::kNoArea &&
      !echo.links.empty()) {
    // A held ticket ends with the Path line pelk added to it. One that does not would be sent to
    // nobody and held again on every run, its file kept for good.
    if (ticket.hasPath && ticket.lastPathAddress == config.main.mainAddress) {
      return {true, true, "", ""};
    }
    return {false, false, "sender " + from + " is this system, but the ticket is not one pelk held",
            "pelk's own held tickets end with a Path line of " + from};
  }
  const config::LinkEntry* link = FindLink(config, ticket.sender);
  if (link == nullptr) {
    return {false, false, "sender " + from + " is not a link",
            "a !LINK line for " + from + " in PELK.CFG makes it one"};
  }
  if (fido::UpperText(link->password) != fido::UpperText(ticket.password)) {
    return {false, false, "wrong password from " + from,
            "its Pw line is not the password of the !LINK line for " + from};
  }
  return {true, false, "", ""};
}

}  // namespace pelk
