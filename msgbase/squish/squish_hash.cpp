#include "msgbase/squish/squish_hash.h"

#include "fidoutil/text.h"

namespace msgbase::squish {

uint32_t SquishHash(std::string_view text) {
  uint32_t h = 0;
  for (char c : text) {
    h = (h << 4) + static_cast<unsigned char>(fido::LowerChar(c));
    // The format folds the top nibble back with OR (not the usual XOR); stored indexes depend on
    // it.
    if (uint32_t g = h & 0xF0000000u; g != 0) h |= (g >> 24) | g;
  }
  return h & 0x7FFFFFFFu;
}

uint32_t AddresseeHash(const Xmsg& xmsg) {
  return SquishHash(fido::CutTo(xmsg.to, kNameWidth));
}

uint32_t IndexHash(const Xmsg& xmsg) {
  const uint32_t hash = AddresseeHash(xmsg);
  return (xmsg.attr & kAttrReceived) != 0 ? hash | kReceivedHashBit : hash;
}

}  // namespace msgbase::squish
