// The attributes of a message by name; the tools read and write them by these names.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "msgbase/attribute.h"
#include "msgbase/msg_base.h"

namespace msgbase {

struct AttributeName {
  const char* name;
  Attribute attribute;
  bool settable;  // false: no caller sets it ("deleted": DeleteMessage does)
};

// In the order they are listed.
std::span<const AttributeName> AttributeNames();

// The entry of a name (case ignored), or null.
const AttributeName* FindAttribute(const std::string& name);

// The names of the attributes the current message has.
std::vector<std::string> AttributesOf(MsgBase& base);

}  // namespace msgbase
