// The thirteen attributes of a message by name, bound to the MsgBase operations that set and test
// them; the tools read and write them by these names.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "msgbase/msg_base.h"

namespace msgbase {

struct AttributeName {
  const char* name;
  void (MsgBase::*set)(bool);  // null: no operation sets it ("deleted")
  bool (MsgBase::*test)();
};

// In the order they are listed.
std::span<const AttributeName> AttributeNames();

// The entry of a name (case ignored), or null.
const AttributeName* FindAttribute(const std::string& name);

// The names of the attributes the current message has.
std::vector<std::string> AttributesOf(MsgBase& base);

}  // namespace msgbase
