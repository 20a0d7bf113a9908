// A full address as four 16-bit words, zone, net, node and point: how the Squish and Ezycom
// headers keep an address.
#pragma once

#include "fidoutil/address.h"
#include "fidoutil/byte_codec.h"

namespace msgbase {

inline void PutAddressWords(fido::ByteWriter& w, const fido::FidoAddress& a) {
  w.U16(a.zone);
  w.U16(a.net);
  w.U16(a.node);
  w.U16(a.point);
}

inline fido::FidoAddress GetAddressWords(fido::ByteReader& r) {
  fido::FidoAddress a;
  a.zone = r.U16();
  a.net = r.U16();
  a.node = r.U16();
  a.point = r.U16();
  return a;
}

}  // namespace msgbase
