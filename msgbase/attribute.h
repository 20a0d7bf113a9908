// The attributes of a message as the interface knows them, whatever bits a format keeps them in.
#pragma once

#include <cstdint>

namespace msgbase {

// Every attribute the interface knows. A format keeps those it has a bit for (attribute_bits.h).
enum class Attribute : uint8_t {
  kLocal,
  kReceived,
  kPrivate,
  kCrash,
  kKillSent,
  kSent,
  kFileAttach,
  kReceiptReq,
  kAuditReq,
  kIsReceipt,
  kFileReq,
  kHold,  // hold for pickup: the mailer waits for the link to call
  kExportPending,
  kDeleted,
};

}  // namespace msgbase
