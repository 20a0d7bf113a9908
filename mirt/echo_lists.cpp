/*
 * Builds an echo list by walking the area lines in file order, asking ConnectState about each tag
 * and collecting the lines in a map that sorts them. The state is the one a real connect would
 * find, so the list and the answer to a later "+TAG" agree while the image stays the same.
 */
#include "mirt/echo_lists.h"

#include <map>
#include <string>

#include "fidoutil/text.h"
#include "mirt/echo_links.h"

namespace mirt {
namespace {

std::string Heading(EchoList list) {
  switch (list) {
    case EchoList::kAll:
      return "Areas you may connect, * before those you are connected to:";
    case EchoList::kConnected:
      return "Areas you are connected to:";
    case EchoList::kUnlinked:
      break;
  }
  return "Areas you may connect and are not connected to:";
}

}  // namespace

ReplyList MakeEchoList(const ConfigImage& image, EchoList list, const fido::FidoAddress& address) {
  // Keyed by the upper-cased tag: sorted without regard to case, and the first line's tag kept.
  std::map<std::string, std::string> lines;
  for (const config::FileEcho& echo : image.fileEchoes) {
    const std::string key = fido::UpperText(echo.tag);
    if (lines.contains(key)) continue;
    // The search starts at the front of the image, so the state may come from an earlier wildcard
    // entry: with "W*" ahead of "WILD", it is the links of "W*" that count.
    const AddResult state = ConnectState(image, echo.tag, address);
    if (state == AddResult::kAreaFull) continue;
    const bool connected = state == AddResult::kAlreadyConnected;
    if (list == EchoList::kAll) {
      lines.emplace(key, (connected ? "* " : "  ") + echo.tag);
    } else if (connected == (list == EchoList::kConnected)) {
      // Both sides of the test are true for kConnected and both false for kUnlinked.
      lines.emplace(key, "  " + echo.tag);
    }
  }
  ReplyList reply{Heading(list), {}};
  for (auto& [key, line] : lines) reply.lines.push_back(std::move(line));
  if (reply.lines.empty()) reply.lines.push_back("  (none)");
  return reply;
}

}  // namespace mirt
