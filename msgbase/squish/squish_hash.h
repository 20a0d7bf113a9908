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
// The index hash of a header as it stands: 0 once the message is received, so that searches pass
// it by.
uint32_t IndexHash(const Xmsg& xmsg);

}  // namespace msgbase::squish
