// Connecting and disconnecting a link: the two changes a request makes to the file echoes.
#pragma once

#include <string>

#include "fidoutil/address.h"
#include "mirt/config_image.h"

namespace mirt {

enum class AddResult { kAdded, kAlreadyConnected, kAreaFull };
enum class DropResult { kDropped, kNotFound, kNotConnected };

// Connects the address to the first echo whose tag pattern matches `tag`. With no match a new echo
// (the tag upper-cased, no area number) goes in front of all others and the tag joins
// newAreaTags; a wildcard entry that matches gets a copy of itself for this tag, in front of it.
// An entry that holds the address already is left alone (kAlreadyConnected): a link is never
// listed twice, so a request run again changes nothing. A plain entry gets the address appended;
// one that already has config::kMaxEchoLinks links, or whose line would grow past the longest
// line the reader of the file keeps, is left alone (kAreaFull).
AddResult AddEchoLink(ConfigImage& image, const std::string& tag, const fido::FidoAddress& address);

// What AddEchoLink would answer for the tag, changing nothing.
AddResult ConnectState(const ConfigImage& image, const std::string& tag,
                       const fido::FidoAddress& address);

// Disconnects the address from the first echo whose tag equals `tag` (case ignored, no
// wildcards), removing its last occurrence. An echo left with neither links nor an area number
// is removed and the tag joins droppedAreaTags.
DropResult DropEchoLink(ConfigImage& image, const std::string& tag,
                        const fido::FidoAddress& address);

}  // namespace mirt
