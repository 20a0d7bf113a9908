#include "mirt/echo_links.h"

#include <algorithm>
#include <utility>

#include "config/config_writer.h"
#include "fidoutil/text.h"
#include "fidoutil/words.h"

namespace mirt {
namespace {

bool IsWildcardTag(const std::string& tag) { return tag.find_first_of("?*") != std::string::npos; }

bool SameTagIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return fido::UpperChar(x) == fido::UpperChar(y);
         });
}

config::FileEcho NewEcho(const config::FileEcho& model, std::string tag,
                         const fido::FidoAddress& address) {
  config::FileEcho echo;
  echo.areaNumber = model.areaNumber;
  echo.tag = std::move(tag);
  echo.links.push_back(address);
  return echo;
}

// The entry a connect works on: the first whose tag pattern matches the tag's first characters.
template <typename Echoes>
auto FindConnectEntry(Echoes& echoes, const std::string& wanted) {
  return std::find_if(echoes.begin(), echoes.end(), [&](const config::FileEcho& echo) {
    return fido::MatchPattern(wanted, echo.tag);
  });
}

// What connecting the address to `found` answers; no entry at all makes a new echo.
AddResult ConnectOutcome(const ConfigImage& image, const config::FileEcho* found,
                         const fido::FidoAddress& address) {
  if (found == nullptr) return AddResult::kAdded;
  // The link of a wildcard entry gets the echo through that entry already.
  if (std::find(found->links.begin(), found->links.end(), address) != found->links.end()) {
    return AddResult::kAlreadyConnected;
  }
  if (IsWildcardTag(found->tag)) return AddResult::kAdded;
  if (found->links.size() >= config::kMaxEchoLinks) return AddResult::kAreaFull;
  // A longer line would be cut when it is read back, and a cut address names another system.
  config::FileEcho grown = *found;
  grown.links.push_back(address);
  if (AreaLine(grown, image.main.mainAddress).size() > config::kMaxLineLength) {
    return AddResult::kAreaFull;
  }
  return AddResult::kAdded;
}

}  // namespace

AddResult ConnectState(const ConfigImage& image, const std::string& tag,
                       const fido::FidoAddress& address) {
  const auto found = FindConnectEntry(image.fileEchoes, fido::CutTo(tag, config::kTagWidth));
  return ConnectOutcome(image, found == image.fileEchoes.end() ? nullptr : &*found, address);
}

AddResult AddEchoLink(ConfigImage& image, const std::string& tag,
                      const fido::FidoAddress& address) {
  auto& echoes = image.fileEchoes;
  // Only so much of a tag counts: a longer one is the echo its first characters name.
  const std::string wanted = fido::CutTo(tag, config::kTagWidth);
  auto found = FindConnectEntry(echoes, wanted);
  const AddResult outcome =
      ConnectOutcome(image, found == echoes.end() ? nullptr : &*found, address);
  if (outcome != AddResult::kAdded) return outcome;
  if (found == echoes.end()) {
    echoes.insert(echoes.begin(), NewEcho(config::FileEcho{}, fido::UpperText(wanted), address));
    image.newAreaTags.push_back(wanted);
  } else if (IsWildcardTag(found->tag)) {
    echoes.insert(found, NewEcho(*found, wanted, address));
  } else {
    found->links.push_back(address);
  }
  return AddResult::kAdded;
}

DropResult DropEchoLink(ConfigImage& image, const std::string& tag,
                        const fido::FidoAddress& address) {
  auto& echoes = image.fileEchoes;
  // The stored tag was cut to its width when it was read or created; compare the same length.
  std::string wanted = fido::CutTo(tag, config::kTagWidth);
  auto echo = std::find_if(echoes.begin(), echoes.end(), [&](const config::FileEcho& e) {
    return SameTagIgnoringCase(e.tag, wanted);
  });
  if (echo == echoes.end()) return DropResult::kNotFound;

  auto& links = echo->links;
  auto last = std::find(links.rbegin(), links.rend(), address);
  bool connected = last != links.rend();
  if (connected) links.erase(std::next(last).base());

  if (echo->areaNumber == config::FileEcho::kNoArea && links.empty()) {
    echoes.erase(echo);
    image.droppedAreaTags.push_back(wanted);
    return DropResult::kDropped;
  }
  return connected ? DropResult::kDropped : DropResult::kNotConnected;
}

}  // namespace mirt
