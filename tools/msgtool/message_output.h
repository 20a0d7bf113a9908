// Shows the current message of a base: a one-line summary, the whole message, or a JSON object.
// The texts stay code page 437 (the caller shows them in the terminal's character set); the JSON
// is UTF-8.
#pragma once

#include <string>

#include "msgbase/msg_base.h"

namespace msgtool {

// The message text as stored: lines ended by "\n", control lines included, nothing wrapped.
std::string MessageText(msgbase::MsgBase& base);

// "NUMBER  MM-DD-YY HH:MM  FROM -> TO  SUBJECT".
std::string SummaryLine(msgbase::MsgBase& base);

// The header, one field a line, an empty line, and the text with control lines shown as "^A".
std::string FullMessage(msgbase::MsgBase& base);

// One JSON object on one line: number, from, to, subject, date (MM-DD-YY), time (HH:MM), datetime
// (ISO 8601; "" for a date text that names no day), orig, dest, attributes, replyto, firstreply,
// nextreply and text.
std::string JsonMessage(msgbase::MsgBase& base);

}  // namespace msgtool
