#include "fidoutil/address.h"

#include <algorithm>

namespace fido {
namespace {

// Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on chains of string +.
std::string NetNode(const FidoAddress& a) {
  std::string text = std::to_string(a.net);
  text += '/';
  text += std::to_string(a.node);
  return text;
}

void AppendPoint(std::string& text, const FidoAddress& a) {
  if (a.point == 0) return;
  text += '.';
  text += std::to_string(a.point);
}

std::string WithZone(const FidoAddress& a) {
  std::string text = std::to_string(a.zone);
  text += ':';
  text += NetNode(a);
  return text;
}

}  // namespace

std::string AddrToText(const FidoAddress& address) {
  std::string text = address.zone != 0 ? WithZone(address) : NetNode(address);
  AppendPoint(text, address);
  return text;
}

std::string AddrToText4D(const FidoAddress& address) {
  std::string text = WithZone(address);
  AppendPoint(text, address);
  return text;
}

std::string AddrToText3D(const FidoAddress& address) { return WithZone(address); }

int CompareAddr(const FidoAddress& a, const FidoAddress& b) {
  auto order = a <=> b;
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void SeenByList::InsertSorted(const FidoAddress& address) {
  // upper_bound: the first element greater than the address, so equal ones keep arrival order.
  items_.insert(std::upper_bound(items_.begin(), items_.end(), address), address);
}

bool SeenByList::Contains(const FidoAddress& address) const {
  return std::binary_search(items_.begin(), items_.end(), address);
}

}  // namespace fido
