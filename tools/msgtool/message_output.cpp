#include "tools/msgtool/message_output.h"

#include "fidoutil/address.h"
#include "fidoutil/json_text.h"
#include "msgbase/attribute_names.h"

namespace msgtool {

using fido::JsonString;

namespace {

constexpr unsigned char kSoftCr = 0x8D;

std::string JoinedAttributes(msgbase::MsgBase& base) {
  std::string text;
  for (const std::string& name : msgbase::AttributesOf(base)) text += (text.empty() ? "" : " ") + name;
  return text;
}

}  // namespace

std::string MessageText(msgbase::MsgBase& base) {
  std::string text;
  base.StartReadText();
  while (!base.EndOfText()) {
    const char c = base.ReadChar();
    if (c == '\0' || c == '\n' || static_cast<unsigned char>(c) == kSoftCr) continue;
    text += c == '\r' ? '\n' : c;
  }
  return text;
}

std::string SummaryLine(msgbase::MsgBase& base) {
  return std::to_string(base.GetMsgNumber()) + "  " + base.GetDate() + " " + base.GetTime() + "  " +
         base.GetFromName() + " -> " + base.GetToName() + "  " + base.GetSubject();
}

std::string FullMessage(msgbase::MsgBase& base) {
  std::string out;
  out += "Number:  " + std::to_string(base.GetMsgNumber()) + "\n";
  out += "From:    " + base.GetFromName() + " (" + fido::AddrToText4D(base.GetOrigAddr()) + ")\n";
  out += "To:      " + base.GetToName() + " (" + fido::AddrToText4D(base.GetDestAddr()) + ")\n";
  out += "Subject: " + base.GetSubject() + "\n";
  out += "Date:    " + base.GetDate() + " " + base.GetTime() + "\n";
  out += "Attr:    " + JoinedAttributes(base) + "\n";
  out += "Replies: to " + std::to_string(base.GetReplyTo()) + ", first " +
         std::to_string(base.GetFirstReply()) + ", next " + std::to_string(base.GetNextReply()) +
         "\n\n";
  for (char c : MessageText(base)) {
    if (c == '\x01') {
      out += "^A";
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

std::string JsonMessage(msgbase::MsgBase& base) {
  std::string attributes;
  for (const std::string& name : msgbase::AttributesOf(base)) {
    attributes += (attributes.empty() ? "" : ",") + JsonString(name);
  }
  return "{\"number\":" + std::to_string(base.GetMsgNumber()) +
         ",\"from\":" + JsonString(base.GetFromName()) + ",\"to\":" + JsonString(base.GetToName()) +
         ",\"subject\":" + JsonString(base.GetSubject()) +
         ",\"date\":" + JsonString(base.GetDate()) + ",\"time\":" + JsonString(base.GetTime()) +
         ",\"orig\":" + JsonString(fido::AddrToText4D(base.GetOrigAddr())) +
         ",\"dest\":" + JsonString(fido::AddrToText4D(base.GetDestAddr())) + ",\"attributes\":[" +
         attributes + "]" + ",\"replyto\":" + std::to_string(base.GetReplyTo()) +
         ",\"firstreply\":" + std::to_string(base.GetFirstReply()) +
         ",\"nextreply\":" + std::to_string(base.GetNextReply()) +
         ",\"text\":" + JsonString(MessageText(base)) + "}";
}

}  // namespace msgtool
