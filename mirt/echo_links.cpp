/*
 * Adds and removes one link address on the echoes of a configuration image. Both calls change the
 * image in memory and may queue a tag for the uplink request; the file changes when the image is
 * rewritten. List order matters, because a search takes the first echo that matches.
 */
#include "mirt/echo_links.h"

#include <algorithm>

#include "fidoutil/text.h"
#include "fidoutil/words.h"
#include "mirt/config_rewrite.h"

namespace mirt {
namespace {

bool IsWildcardTag(const std::string& tag) { return tag.find_first_of("?*") != std::string::npos; }

bool SameTagIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return fido::UpperChar(x) == fido::UpperChar(y);
         });
}

FileEcho NewEcho(const FileEcho& model, std::string tag, const fido::FidoAddress& address) {
  FileEcho echo;
  echo.number = model.number;
  echo.tag = fido::CutTo(tag, kTagWidth);
  echo.links.push_back(address);
  return echo;
}

}  // namespace

AddResult AddEchoLink(ConfigImage& image, const std::string& tag,
                      const fido::FidoAddress& address) {
  auto& echoes = image.echoes;
  auto found = std::find_if(echoes.begin(), echoes.end(), [&](const FileEcho& echo) {
    return fido::MatchPattern(tag, echo.tag);
  });
  if (found == echoes.end()) {
    // The new echo has number 0, so DropEchoLink removes it again once its last link is gone.
    echoes.insert(echoes.begin(), NewEcho(FileEcho{}, fido::UpperText(tag), address));
    image.newAreaTags.push_back(fido::CutTo(tag, kUplinkTagWidth));
    return AddResult::kAdded;
  }
  if (IsWildcardTag(found->tag)) {
    FileEcho copy = NewEcho(*found, tag, address);
    // The new tag goes in front of the pattern so that later searches meet it first: FOO1 asked of
    // "FOO* 12" gives FOO1 with number 12 and this one link.
    echoes.insert(found, std::move(copy));
    return AddResult::kAdded;
  }
  if (found->links.size() >= kMaxEchoLinks) return AddResult::kAreaFull;
  // A longer line would be cut when it is read back, and a cut address names another system.
  FileEcho grown = *found;
  grown.links.push_back(address);
  // The length is tried on a copy, so a refusal leaves the echo as it was.
  if (AreaLine(grown, image.ownAddress).size() > kConfigLineLength) return AddResult::kAreaFull;
  found->links.push_back(address);
  return AddResult::kAdded;
}

DropResult DropEchoLink(ConfigImage& image, const std::string& tag,
                        const fido::FidoAddress& address) {
  auto& echoes = image.echoes;
  // The stored tag was cut to its width when it was read or created; compare the same length.
  std::string wanted = fido::CutTo(tag, kTagWidth);
  auto echo = std::find_if(echoes.begin(), echoes.end(),
                           [&](const FileEcho& e) { return SameTagIgnoringCase(e.tag, wanted); });
  if (echo == echoes.end()) return DropResult::kNotFound;

  auto& links = echo->links;
  auto last = std::find(links.rbegin(), links.rend(), address);
  bool connected = last != links.rend();
  // A reverse iterator's base() lies one past its element, hence the extra step. Of A, B, A the
  // last A goes and the first stays.
  if (connected) links.erase(std::next(last).base());

  // An echo with a number or KILL (-1) stays even without links. One with neither goes, and the
  // result is kDropped even if the address was not on it.
  if (echo->number == 0 && links.empty()) {
    echoes.erase(echo);
    image.droppedAreaTags.push_back(fido::CutTo(tag, kUplinkTagWidth));
    return DropResult::kDropped;
  }
  return connected ? DropResult::kDropped : DropResult::kNotConnected;
}

}  // namespace mirt
