// The control lines of a stored netmail that carry what the header has no room for: INTL (the
// zones), TOPT and FMPT (the destination and origin points).
#pragma once

#include <string>

#include "fidoutil/address.h"

namespace msgbase {

// "\x01INTL dest orig" with both addresses as zone:net/node.
std::string IntlLine(const fido::FidoAddress& dest, const fido::FidoAddress& orig);
std::string ToPointLine(uint16_t point);
std::string FromPointLine(uint16_t point);

// Applies one text line: drops one leading LF, then one leading 01h, and takes the zones from an
// INTL line and a point from a TOPT or FMPT line (keywords in any case). Other lines change
// nothing; a word that is not a number gives zone 0, and leaves a point as it was.
void ParseControlLine(std::string line, fido::FidoAddress& dest, fido::FidoAddress& orig);

}  // namespace msgbase
