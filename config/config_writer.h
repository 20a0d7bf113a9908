// Writing PELK.CFG back (mirt's rewrite): the one writer, whose lines the reader reads back into
// the same configuration.
//
// The form is fixed, so every rewrite leaves the file in it: the comment lines, the inbound line,
// the kept lines, one "!LINK" line per link, then one line per file echo, each line ending in
// CR LF. The new text goes to a temporary file in the same folder, is made durable and then
// replaces the old file in one step, so a crash leaves either the old file or the new one, whole.
#pragma once

#include <string>
#include <vector>

#include "config/configuration.h"
#include "fidoutil/address.h"

namespace config {

// The lines of the written file, without their line ends.
std::vector<std::string> ConfigLines(const Configuration& config);

// An address as the written lines give it: the zone always written, so that it reads back the
// same whatever the main address.
std::string AddressText(const fido::FidoAddress& address);

// The shortest text that reads back as the address over the main address: the node (and point)
// alone, net/node, or the whole address.
std::string AddressTextOver(const fido::FidoAddress& address, const fido::FidoAddress& mainAddress);

// The "!LINK" line of one link. A line longer than kMaxLineLength gives the address over the
// main address instead.
std::string LinkLine(const LinkEntry& link, const fido::FidoAddress& mainAddress);

// The line of one file echo: the tag, "KILL" or the area number, the links, each followed by a
// blank. A line longer than kMaxLineLength gives the addresses over the main address instead.
std::string AreaLine(const FileEcho& echo, const fido::FidoAddress& mainAddress);

// Replaces `fileName` with the configuration, written whole under a temporary name of this
// process in its folder (dos/temporary_files.h) first; throws dos::IoError naming the step that
// failed, with the old file left in place and no temporary. A read-only file is not replaced (error 5).
void RewriteConfiguration(const Configuration& config, const std::string& fileName);

}  // namespace config
