/*
 * Builds the paths of a link's flow file and busy flag from its address without creating any
 * folder, and the flow file line that names a file to send.
 */
#include "pelk/bso_layout.h"

#include <cstdio>

#include "dos/errors.h"
#include "dos/path.h"

namespace pelk {
namespace {

std::string LowerHex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

std::string WithoutSeparator(std::string path) {
  while (path.size() > 1 && dos::EndsWithSeparator(path)) path.pop_back();
  return path;
}

}  // namespace

FlowFileNames FlowFileNamesOf(const std::string& root, uint16_t ownZone,
                              const fido::FidoAddress& address, char flavour) {
  const std::string separator(1, dos::SeparatorOf(root));
  const std::string flowExtension = std::string(".") + flavour + "lo";
  FlowFileNames names;
  names.folder = WithoutSeparator(root);
  // The root has lost its trailing separator so the suffix joins its name: zone 3 under /bso/
  // gives /bso.003/, while zone 0 or our own stays in /bso/.
  if (address.zone != 0 && address.zone != ownZone) names.folder += "." + LowerHex(address.zone, 3);
  names.folder += separator;
  std::string base = LowerHex(address.net, 4) + LowerHex(address.node, 4);
  // Net 280, node 3 gives 01180003; its point 5 gives 00000005 inside 01180003.pnt.
  if (address.point != 0) {
    names.folder += base + ".pnt" + separator;
    base = "0000" + LowerHex(address.point, 4);
  }
  names.flowFile = names.folder + base + flowExtension;
  names.busyFlag = names.folder + base + ".bsy";
  return names;
}

std::string FlowLine(const std::string& path) {
  std::string host;
  // Throws when the path cannot be converted, so no line is returned.
  dos::ThrowIfError(dos::HostPath(path, host));
  return "^" + host;
}

}  // namespace pelk
