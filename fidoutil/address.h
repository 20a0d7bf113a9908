// FidoNet addresses (zone:net/node.point), their text forms, the two parsers, their order, and the
// ascending address list that holds a ticket's seen-by addresses.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fido {

// Stored inside other records as four 16-bit numbers, zone first (kAddressSize bytes).
struct FidoAddress {
  uint16_t zone = 0;  // 0: omitted in the short text form
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;  // 0: not a point

  // Field by field, each unsigned: the same order as CompareAddr.
  friend auto operator<=>(const FidoAddress&, const FidoAddress&) = default;
};

inline constexpr size_t kAddressSize = 8;

// The short form of tickets, logs and the screen: "zone:" only when zone is not 0, then net/node,
// then ".point" only when point is not 0 (0:0/0.0 gives "0/0").
std::string AddrToText(const FidoAddress& address);
// zone:net/node, then ".point" when point is not 0; the zone is always written.
std::string AddrToText4D(const FidoAddress& address);
// zone:net/node; the point is never written.
std::string AddrToText3D(const FidoAddress& address);

// Fills the parts present in the text over what the caller put into `address` (the defaults):
// zone before the first ":", net before the first "/", point after the first "." (0 without a
// "."), and node from what remains (an empty remainder gives 0). Nothing is trimmed and a domain
// is not recognised, so "1:2/3@net" gives node 0. Each number goes through ParseNumber and must lie
// in 0..32767; a number that fails either way becomes 0 and the result is false. The other parts
// are filled all the same.
bool ParseAddr(std::string_view text, FidoAddress& address);

// The message base parser: upper-cases and trims the text, drops a domain ("@" to the end), takes
// a missing zone, net or node from `defaults` (a missing point is 0), keeps the low 16 bits of each
// number. Returns false when the zone, net or node does not convert; a point that does not convert
// is 0 and does not count. `address` is filled either way.
bool ParseAddrChecked(std::string_view text, const FidoAddress& defaults, FidoAddress& address);

// -1, 0 or +1: zone, then net, node, point, each unsigned; the first difference decides.
int CompareAddr(const FidoAddress& a, const FidoAddress& b);

// An ascending list of addresses in CompareAddr order. Equal addresses may occur more than once; a
// new one goes after those equal to it. A new list is empty (the InitList state).
class SeenByList {
 public:
  // Frees every element; the count becomes 0.
  void ClearList() { items_.clear(); }
  // Inserts before the first element greater than the address, or appends.
  void InsertSorted(const FidoAddress& address);
  bool Contains(const FidoAddress& address) const;

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const FidoAddress& operator[](size_t i) const { return items_[i]; }
  std::vector<FidoAddress>::const_iterator begin() const { return items_.begin(); }
  std::vector<FidoAddress>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<FidoAddress> items_;
};

}  // namespace fido
