// The header fields of the current message as the interface knows them, held once in the core,
// and how a format keeps them. A backend maps its own record to this value where it loads a
// header and back where it stores one; the setters and getters of MsgBase work on the value.
#pragma once

#include <cstdint>
#include <string>

#include "fidoutil/address.h"
#include "msgbase/attribute_bits.h"

namespace msgbase {

struct MessageHeader {
  std::string fromName;
  std::string toName;
  std::string subject;
  std::string date;  // "MM-DD-YY"
  std::string time;  // "HH:MM"
  fido::FidoAddress orig{};
  fido::FidoAddress dest{};
  int32_t replyTo = 0;
  int32_t firstReply = 0;
  int32_t nextReply = 0;
  // As the format keeps it; GetCost answers its low 16 bits.
  uint32_t cost = 0;
  // The format's attribute word: the bits its attribute table names and any others it keeps.
  uint32_t attributes = 0;
};

// How a format keeps the fields: the widths the setters cut the texts to (kNoWidth: not cut), the
// fields it has room for, and its attribute bits. Each backend has one beside its format constants.
struct HeaderFormat {
  static constexpr size_t kNoWidth = std::string::npos;
  size_t nameWidth = kNoWidth;
  size_t subjectWidth = kNoWidth;
  size_t dateWidth = kNoWidth;
  size_t timeWidth = kNoWidth;
  // A format without room for the cost or the next reply ignores it and answers 0.
  bool keepsCost = false;
  bool keepsNextReply = false;
  // Reply numbers are kept in 16 bits, so a number is cut to them when it is set.
  bool shortReplyNumbers = false;
  AttributeTable attributeBits;
};

}  // namespace msgbase
