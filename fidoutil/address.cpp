#include "fidoutil/address.h"

#include <algorithm>

namespace fido {
namespace {

std::string NetNode(const FidoAddress& a) { return std::to_string(a.net) + "/" + std::to_string(a.node); }

std::string PointSuffix(const FidoAddress& a) {
  return a.point != 0 ? "." + std::to_string(a.point) : std::string();
}

}  // namespace

std::string AddrToText(const FidoAddress& address) {
  std::string zone = address.zone != 0 ? std::to_string(address.zone) + ":" : std::string();
  return zone + NetNode(address) + PointSuffix(address);
}

std::string AddrToText4D(const FidoAddress& address) { return AddrToText3D(address) + PointSuffix(address); }

std::string AddrToText3D(const FidoAddress& address) {
  return std::to_string(address.zone) + ":" + NetNode(address);
}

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
