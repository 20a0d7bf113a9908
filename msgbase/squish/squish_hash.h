// The hash of an addressee name that the Squish index keeps, so that a search by name compares
// numbers before it reads any header. Letters A to Z count as lower case.
#pragma once

#include <cstdint>
#include <string_view>

#include "msgbase/squish/squish_records.h"

namespace msgbase::squish {

uint32_t SquishHash(std::string_view text);
// The hash of the header's addressee, as a store gives it.
uint32_t AddresseeHash(const Xmsg& xmsg);
// The index hash of a header as it stands: its addressee's, with bit 31 set once it is received,
// as the readers in use keep it (they show a message whose bit is clear as new). No name's hash
// has that bit, so searches by hash still pass received messages by.
uint32_t IndexHash(const Xmsg& xmsg);

}  // namespace msgbase::squish
