// The lists a link asks for: the echoes it may connect, those it is connected to, and the rest.
#pragma once

#include "fidoutil/address.h"
#include "mirt/config_image.h"
#include "mirt/replies.h"

namespace mirt {

enum class EchoList {
  kAll,        // %L: every echo the link may connect, "* " before those it is connected to
  kConnected,  // %Q: the echoes it is connected to
  kUnlinked,   // %U: those it may connect and is not connected to
};

// The list for the link at `address`, one line per tag of the area lines, sorted by tag (case
// ignored). A tag is listed once, in the spelling of its first line, with the state "+TAG" would
// find: connected when the entry a connect works on holds the link, left out when a connect
// would be refused (the area is full). A tag with wildcards stands for the echoes it matches.
ReplyList MakeEchoList(const ConfigImage& image, EchoList list, const fido::FidoAddress& address);

}  // namespace mirt
