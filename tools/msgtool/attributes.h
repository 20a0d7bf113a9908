// The attribute names msgtool reads and writes, bound to the MsgBase operations behind them.
#pragma once

#include <string>
#include <vector>

#include "msgbase/msg_base.h"

namespace msgtool {

struct AttributeName {
  const char* name;
  void (msgbase::MsgBase::*set)(bool);  // null: no operation sets it ("deleted")
  bool (msgbase::MsgBase::*test)();
};

// In the order they are listed.
const std::vector<AttributeName>& AttributeNames();

// The entry of a name (case ignored), or null.
const AttributeName* FindAttribute(const std::string& name);

// The names of the attributes the current message has.
std::vector<std::string> AttributesOf(msgbase::MsgBase& base);

}  // namespace msgtool
