/*
 * Ties each attribute name to the MsgBase methods that set and test it, so callers can handle
 * attributes by name. FindAttribute and AttributesOf both walk the one table, so a new row reaches
 * both.
 */
#include "msgbase/attribute_names.h"

#include "fidoutil/text.h"

namespace msgbase {

namespace {

// The setter of "deleted" is null, so check it before calling. Row order is the order in which
// AttributesOf lists names.
const AttributeName kAttributeNames[] = {
    {"local", &MsgBase::SetLocal, &MsgBase::IsLocal},
    {"received", &MsgBase::SetReceived, &MsgBase::IsReceived},
    {"private", &MsgBase::SetPrivate, &MsgBase::IsPrivate},
    {"crash", &MsgBase::SetCrash, &MsgBase::IsCrash},
    {"killsent", &MsgBase::SetKillSent, &MsgBase::IsKillSent},
    {"sent", &MsgBase::SetSent, &MsgBase::IsSent},
    {"fileattach", &MsgBase::SetFileAttach, &MsgBase::IsFileAttach},
    {"receiptreq", &MsgBase::SetReceiptReq, &MsgBase::IsReceiptReq},
    {"auditreq", &MsgBase::SetAuditReq, &MsgBase::IsAuditReq},
    {"isreceipt", &MsgBase::SetIsReceipt, &MsgBase::IsReceipt},
    {"filereq", &MsgBase::SetFileReq, &MsgBase::IsFileReq},
    {"exportpending", &MsgBase::SetExportPending, &MsgBase::IsExportPending},
    {"deleted", nullptr, &MsgBase::IsDeleted},
};

}  // namespace

std::span<const AttributeName> AttributeNames() { return kAttributeNames; }

// Compares in upper case and gives null for an unknown name. The pointer leads into the static
// table, so it stays valid.
const AttributeName* FindAttribute(const std::string& name) {
  const std::string upper = fido::UpperText(name);
  for (const AttributeName& attribute : AttributeNames()) {
    if (fido::UpperText(attribute.name) == upper) return &attribute;
  }
  return nullptr;
}

std::vector<std::string> AttributesOf(MsgBase& base) {
  std::vector<std::string> names;
  for (const AttributeName& attribute : AttributeNames()) {
    if ((base.*attribute.test)()) names.push_back(attribute.name);
  }
  return names;
}

}  // namespace msgbase
