#include "mirt/outgoing_netmail.h"

#include "fidoutil/date_text.h"
#include "fidoutil/number_text.h"

namespace mirt {

std::string NetmailAreaId(const std::string& netmailPath) { return "F" + netmailPath; }

std::string MsgidPrefix(const fido::FidoAddress& orig) {
  return "\x01MSGID: " + fido::AddrToText4D(orig) + " ";
}

std::string MsgidLine(const fido::FidoAddress& orig, uint32_t serial) {
  return MsgidPrefix(orig) + fido::HexText8(serial);
}

uint16_t StoreNetmail(msgbase::MsgBase& area, const NetmailMessage& message) {
  area.StartNewMessage();
  area.SetToName(message.toName);
  area.SetFromName(message.fromName);
  area.SetSubject(message.subject);
  // Origin first: the destination's setter then writes the one INTL line.
  area.SetOrigAddr(message.orig);
  area.SetDestAddr(message.dest);
  if (message.msgidSerial) area.WriteLine(MsgidLine(message.orig, *message.msgidSerial));
  area.SetLocal(true);
  area.SetSent(false);
  area.SetKillSent(message.killSent);
  area.SetFileAttach(false);
  area.SetDate(fido::ShortDateText());
  area.SetTime(fido::ShortTimeText());
  area.SetPrivate(true);
  for (const std::string& line : message.lines) area.WriteLine(line);
  return area.WriteMessage();
}

}  // namespace mirt
