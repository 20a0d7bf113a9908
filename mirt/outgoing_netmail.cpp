/*
 * Fills a new message in an open area from a NetmailMessage, or opens the folder itself, stores
 * one message and closes it again.
 */
#include "mirt/outgoing_netmail.h"

#include "fidoutil/date_text.h"
#include "msgbase/fido/fido_msg_base.h"

namespace mirt {

std::string NetmailAreaId(const std::string& netmailPath) { return "F" + netmailPath; }

uint16_t StoreNetmail(msgbase::MsgBase& area, const NetmailMessage& message) {
  area.StartNewMessage();
  area.SetToName(message.toName);
  area.SetFromName(message.fromName);
  area.SetSubject(message.subject);
  // Origin first: the destination's setter then writes the one INTL line.
  area.SetOrigAddr(message.orig);
  area.SetDestAddr(message.dest);
  area.SetLocal(true);
  area.SetSent(false);
  area.SetKillSent(message.killSent);
  area.SetFileAttach(false);
  area.SetDate(fido::ShortDateText());
  area.SetTime(fido::ShortTimeText());
  area.SetPrivate(true);
  // Lines follow once the header fields are set, and WriteMessage then stores both.
  for (const std::string& line : message.lines) area.WriteLine(line);
  return area.WriteMessage();
}

uint16_t StoreInFolder(const std::string& netmailPath, const NetmailMessage& message) {
  msgbase::FidoMsgBase folder;
  folder.SetAreaPath(netmailPath);
  uint16_t result = folder.OpenBase();
  // Nothing was opened, so there is nothing to close.
  if (result != 0) return result;
  folder.SetAreaKind(msgbase::kNetmailArea);
  result = StoreNetmail(folder, message);
  // Closes even after a failed store. The store's code wins, and a failure in closing is reported
  // only if the store succeeded.
  uint16_t closed = folder.CloseBase();
  return result != 0 ? result : closed;
}

}  // namespace mirt
