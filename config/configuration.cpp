/*
 * Answers questions about a configuration already in memory, and maps flavour words to letters.
 * Each search runs in file order and the first match wins. The link getters all go through
 * FindLink and turn a missing link into empty text, so callers need no null check but cannot tell
 * an unknown link from an empty field.
 */
#include "config/configuration.h"

#include <algorithm>
#include <utility>

#include "fidoutil/path_text.h"
#include "fidoutil/text.h"
#include "fidoutil/words.h"

namespace config {

char FlavourLetter(const std::string& word) {
  static const struct {
    const char* word;
    char letter;
  } kFlavours[] = {
      {"HOLD", 'h'}, {"NORMAL", 'f'}, {"CRASH", 'c'}, {"DIRECT", 'd'}, {"IMMEDIATE", 'i'},
  };
  const std::string upper = fido::UpperText(word);
  for (const auto& flavour : kFlavours)
    if (upper == flavour.word) return flavour.letter;
  return 0;
}

std::string OutboundFolder(const LinkEntry& link) { return fido::WithBackslash(link.outboundDir); }

FileEcho FindFileEcho(const Configuration& config, const std::string& area) {
  for (const FileEcho& echo : config.fileEchoes) {
    // The tag is the pattern, so an earlier NODE* hides a later NODE1 line.
    if (!fido::MatchPattern(area, echo.tag)) continue;
    FileEcho found = echo;
    // Trims only the copy: an echo with 26 links gives 25 here, while config keeps all 26 for the
    // writer.
    found.links.resize(std::min(found.links.size(), kMaxEchoLinks));
    return found;
  }
  return FileEcho{};
}

const LinkEntry* FindLink(const Configuration& config, const fido::FidoAddress& address) {
  for (const LinkEntry& link : config.links)
    if (fido::CompareAddr(link.address, address) == 0) return &link;
  return nullptr;
}

LinkEntry* FindLink(Configuration& config, const fido::FidoAddress& address) {
  // as_const picks the const overload; without it this function would call itself without end.
  return const_cast<LinkEntry*>(FindLink(std::as_const(config), address));
}

std::string LinkPassword(const Configuration& config, const fido::FidoAddress& address) {
  const LinkEntry* link = FindLink(config, address);
  return link != nullptr ? link->password : std::string();
}

std::string LinkName(const Configuration& config, const fido::FidoAddress& address) {
  const LinkEntry* link = FindLink(config, address);
  return link != nullptr ? link->name : std::string();
}

std::string LinkOutboundDir(const Configuration& config, const fido::FidoAddress& address) {
  const LinkEntry* link = FindLink(config, address);
  return link != nullptr ? OutboundFolder(*link) : std::string();
}

}  // namespace config
