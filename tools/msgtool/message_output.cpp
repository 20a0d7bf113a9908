/*
 * Turns the message a base currently stands on into text for the terminal or for JSON. All output
 * is built from the base's getters, so the caller must have the wanted message loaded first.
 * FullMessage and JsonMessage both take the body from MessageText, which reads it from the base
 * character by character and settles the line ends; they differ in how they show control
 * characters and the date.
 */
#include "tools/msgtool/message_output.h"

#include "fidoutil/address.h"
#include "fidoutil/date_text.h"
#include "fidoutil/json_text.h"
#include "msgbase/attribute_names.h"

namespace msgtool {

namespace {

// A carriage return (0Dh) with its high bit set. MessageText drops it, so it never ends a line.
constexpr unsigned char kSoftCr = 0x8D;

std::string JoinedAttributes(msgbase::MsgBase& base) {
  std::string text;
  for (const std::string& name : msgbase::AttributesOf(base)) text += (text.empty() ? "" : " ") + name;
  return text;
}

// The date and time texts in ISO 8601, "" when the date text names no day of a calendar.
std::string IsoDateTimeOf(msgbase::MsgBase& base) {
  const fido::DateTimeRec t = fido::MessageTextsToDateTime(base.GetDate(), base.GetTime());
  // A month or day outside these ranges gives "", so that no malformed date reaches the JSON.
  const bool calendarDay = t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31;
  return calendarDay ? fido::IsoDateTime(t) : "";
}

}  // namespace

std::string MessageText(msgbase::MsgBase& base) {
  std::string text;
  // Reading moves the base's own text position, so it is started afresh on each call.
  base.StartReadText();
  while (!base.EndOfText()) {
    const char c = base.ReadChar();
    // The carriage return alone ends a line. Line feeds are dropped so that a CR LF pair gives one
    // line end: "a\r\nb\r" becomes "a\nb\n".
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
  // Ends the output with a line end when the text lacks one. An empty text adds nothing, because
  // the header already ends in an empty line.
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

std::string JsonMessage(msgbase::MsgBase& base) {
  return fido::JsonObject()
      .Number("number", base.GetMsgNumber())
      .String("from", base.GetFromName())
      .String("to", base.GetToName())
      .String("subject", base.GetSubject())
      .String("date", base.GetDate())
      .String("time", base.GetTime())
      .String("datetime", IsoDateTimeOf(base))
      .String("orig", fido::AddrToText4D(base.GetOrigAddr()))
      .String("dest", fido::AddrToText4D(base.GetDestAddr()))
      .Strings("attributes", msgbase::AttributesOf(base))
      .Number("replyto", base.GetReplyTo())
      .Number("firstreply", base.GetFirstReply())
      .Number("nextreply", base.GetNextReply())
      .String("text", MessageText(base))
      .Text();
}

}  // namespace msgtool
