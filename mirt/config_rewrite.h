// Writing the image back over the configuration file.
//
// The form is fixed, so every run leaves the file in it: the comment lines, the inbound line, the
// other kept lines, one "!LINK" line per link, then one line per file echo, each line ending in
// CR LF. The new text goes to a temporary file in the same folder, is made durable and then
// replaces the old file in one step, so a crash leaves either the old file or the new one, whole.
#pragma once

#include <string>
#include <vector>

#include "fidoutil/address.h"
#include "mirt/config_image.h"

namespace mirt {

// The lines of the rewritten file, without their line ends.
std::vector<std::string> ConfigLines(const ConfigImage& image);

// An address as the rewritten lines give it: the zone always written, so that it reads back the
// same whatever the own address.
std::string AddressText(const fido::FidoAddress& address);

// The shortest text that reads back as the address over the own address: the node (and point)
// alone, net/node, or the whole address.
std::string AddressTextOver(const fido::FidoAddress& address, const fido::FidoAddress& own);

// The "!LINK" line of one link. A line longer than kConfigLineLength gives the address over the
// own address instead.
std::string LinkLine(const LinkEntry& link, const fido::FidoAddress& own);

// The line of one file echo: the tag, "KILL" or the area number, the links, each followed by a
// blank. A line longer than kConfigLineLength gives the addresses over the own address instead.
std::string AreaLine(const FileEcho& echo, const fido::FidoAddress& own);

// Replaces `fileName` with the image; throws dos::IoError naming the step that failed, with the
// old file left in place. A read-only file is not replaced (error 5).
void RewriteConfig(const ConfigImage& image, const std::string& fileName);

// The temporary file RewriteConfig writes before the replace.
std::string RewriteTempName(const std::string& fileName);

}  // namespace mirt
