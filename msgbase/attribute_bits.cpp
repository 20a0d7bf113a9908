/*
 * Finds an attribute's bit by scanning the table, then sets, clears or tests that bit in a word.
 */
#include "msgbase/attribute_bits.h"

namespace msgbase {

uint32_t BitOf(AttributeTable table, Attribute attribute) {
  for (const AttributeBit& entry : table) {
    if (entry.attribute == attribute) return entry.bit;
  }
  // Zero is neutral for both callers: word | 0 and word & ~0 give word back, and word & 0 tests
  // false.
  return 0;
}

uint32_t WithAttribute(AttributeTable table, uint32_t word, Attribute attribute, bool on) {
  const uint32_t bit = BitOf(table, attribute);
  return on ? (word | bit) : (word & ~bit);
}

bool WordHasAttribute(AttributeTable table, uint32_t word, Attribute attribute) {
  return (word & BitOf(table, attribute)) != 0;
}

}  // namespace msgbase
