/*
 * Walks the netmail area from message 1 upwards and copies the messages addressed to the robot
 * into Request values, so that later steps no longer depend on the area's current position.
 */
#include "mirt/netmail_scan.h"

#include <array>

namespace mirt {

bool IsRequestName(std::string_view toName) {
  static constexpr std::array<std::string_view, 4> kRequestNames = {"pelk", "PELK", "mirt", "MIRT"};
  for (std::string_view name : kRequestNames) {
    if (toName == name) return true;
  }
  return false;
}

std::string ReadMessageText(msgbase::MsgBase& area) {
  std::string text;
  area.StartReadText();
  while (!area.EndOfText()) {
    char c = area.ReadChar();
    if (c == '\0' && area.EndOfText()) break;  // the mark of the end, not a character
    text += c;
  }
  return text;
}

std::vector<Request> ScanRequests(msgbase::MsgBase& area, const fido::FidoAddress& ownAddress) {
  std::vector<Request> requests;
  for (area.SeekFirst(1); area.SeekFound(); area.SeekNext()) {
    // The name, address and subject getters below give the values of the header loaded here.
    area.ReadHeader();
    if (!IsRequestName(area.GetToName())) continue;
    Request request;
    request.number = area.GetMsgNumber();
    request.sender = {area.GetFromName(), area.GetOrigAddr()};
    if (area.IsLocal() && request.sender.address == ownAddress) continue;
    request.subject = area.GetSubject();
    // Read last, so the text of a skipped message is never fetched.
    request.text = ReadMessageText(area);
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace mirt
