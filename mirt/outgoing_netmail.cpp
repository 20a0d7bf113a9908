#include "mirt/outgoing_netmail.h"

#include <memory>

#include "fidoutil/date_text.h"
#include "msgbase/factory.h"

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
  for (const std::string& line : message.lines) area.WriteLine(line);
  return area.WriteMessage();
}

dos::Status StoreInFolder(const std::string& netmailPath, const NetmailMessage& message) {
  std::unique_ptr<msgbase::MsgBase> folder;
  dos::Status status = msgbase::OpenOrCreateMsgArea(folder, NetmailAreaId(netmailPath));
  if (!status.Ok()) return status;
  folder->SetAreaKind(msgbase::kNetmailArea);
  if (StoreNetmail(*folder, message) != 0) status = folder->LastStatus();
  if (folder->CloseBase() != 0 && status.Ok()) status = folder->LastStatus();
  msgbase::DisposeMsgArea(folder);
  return status;
}

}  // namespace mirt
