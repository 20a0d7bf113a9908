#include "mirt/netmail_scan.h"

#include <array>

#include "fidoutil/crc32.h"
#include "mirt/outgoing_netmail.h"

namespace mirt {

bool IsRequestName(std::string_view toName) {
  static constexpr std::array<std::string_view, 4> kRequestNames = {"pelk", "PELK", "mirt", "MIRT"};
  for (std::string_view name : kRequestNames) {
    if (toName == name) return true;
  }
  return false;
}

uint32_t RequestIdentity(const Request& request) {
  std::string fields;
  for (const std::string& field : {request.sender.name, fido::AddrToText4D(request.sender.address),
                                   request.subject, request.stamp, request.text}) {
    fields += field;
    fields += '\0';
  }
  return fido::Crc32(fields.data(), fields.size());
}

std::set<std::string> StoredMsgidLines(msgbase::MsgBase& area,
                                       const fido::FidoAddress& ownAddress) {
  const std::string start = MsgidPrefix(ownAddress);
  std::set<std::string> lines;
  for (area.SeekFirst(1); area.SeekFound(); area.SeekNext()) {
    area.ReadHeader();
    if (!area.IsLocal()) continue;
    const std::string text = ReadMessageText(area);
    for (size_t at = 0; (at = text.find(start, at)) != std::string::npos; at += start.size()) {
      if (at != 0 && text[at - 1] != '\r') continue;
      lines.insert(text.substr(at, text.find('\r', at) - at));
    }
  }
  return lines;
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

Request CurrentRequest(msgbase::MsgBase& area) {
  Request request;
  request.number = area.GetMsgNumber();
  request.sender = {area.GetFromName(), area.GetOrigAddr()};
  request.subject = area.GetSubject();
  request.text = ReadMessageText(area);
  request.stamp = area.GetDate() + " " + area.GetTime();
  return request;
}

std::vector<Request> ScanRequests(msgbase::MsgBase& area, const fido::FidoAddress& ownAddress) {
  std::vector<Request> requests;
  for (area.SeekFirst(1); area.SeekFound(); area.SeekNext()) {
    area.ReadHeader();
    if (!IsRequestName(area.GetToName())) continue;
    if (area.IsLocal() && area.GetOrigAddr() == ownAddress) continue;
    requests.push_back(CurrentRequest(area));
  }
  return requests;
}

}  // namespace mirt
