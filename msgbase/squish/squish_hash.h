// The hash of an addressee name that the Squish index keeps, so that a search by name compares
// numbers before it reads any header. Letters A to Z count as lower case.
#pragma once

#include <cstdint>
#include <string_view>

namespace msgbase::squish {

uint32_t SquishHash(std::string_view text);

}  // namespace msgbase::squish
