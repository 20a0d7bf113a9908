// A format's attribute bits: one table per backend, next to its format constants, maps the
// interface's attributes to the bits of the format's attribute word. An attribute the table does
// not name has no bit in the format: it is not kept.
#pragma once

#include <cstdint>
#include <span>

#include "msgbase/attribute.h"

namespace msgbase {

struct AttributeBit {
  Attribute attribute;
  uint32_t bit;
};

using AttributeTable = std::span<const AttributeBit>;

// The attribute's bit in the table, 0 when the format has none.
uint32_t BitOf(AttributeTable table, Attribute attribute);

// The word with the attribute's bit set or cleared; unchanged when the format has no bit for it.
uint32_t WithAttribute(AttributeTable table, uint32_t word, Attribute attribute, bool on);

bool WordHasAttribute(AttributeTable table, uint32_t word, Attribute attribute);

}  // namespace msgbase
