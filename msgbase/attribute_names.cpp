/*
 * One constant table serves both directions: a name is matched against its rows to find an entry,
 * and a base is asked about each row's attribute to build a list of names.
 */
#include "msgbase/attribute_names.h"

#include "fidoutil/text.h"

namespace msgbase {

namespace {

const AttributeName kAttributeNames[] = {
    {"local", Attribute::kLocal, true},
    {"received", Attribute::kReceived, true},
    {"private", Attribute::kPrivate, true},
    {"crash", Attribute::kCrash, true},
    {"killsent", Attribute::kKillSent, true},
    {"sent", Attribute::kSent, true},
    {"fileattach", Attribute::kFileAttach, true},
    {"receiptreq", Attribute::kReceiptReq, true},
    {"auditreq", Attribute::kAuditReq, true},
    {"isreceipt", Attribute::kIsReceipt, true},
    {"filereq", Attribute::kFileReq, true},
    {"hold", Attribute::kHold, true},
    {"exportpending", Attribute::kExportPending, true},
    {"deleted", Attribute::kDeleted, false},
};

}  // namespace

std::span<const AttributeName> AttributeNames() { return kAttributeNames; }

const AttributeName* FindAttribute(const std::string& name) {
  const std::string upper = fido::UpperText(name);
  for (const AttributeName& attribute : AttributeNames()) {
    // The span only views the static table, so this pointer stays valid after the return and is
    // not the caller's to free.
    if (fido::UpperText(attribute.name) == upper) return &attribute;
  }
  return nullptr;
}

std::vector<std::string> AttributesOf(MsgBase& base) {
  std::vector<std::string> names;
  for (const AttributeName& attribute : AttributeNames()) {
    // The settable flag plays no part here, so "deleted" is listed too when the base reports it.
    if (base.HasAttribute(attribute.attribute)) names.push_back(attribute.name);
  }
  return names;
}

}  // namespace msgbase
