// Writing PELK.CFG back (mirt's rewrite): the one writer, whose lines the reader reads back into
// the same configuration.
//
// The normal form (ConfigLines) is fixed: the comment lines, the inbound line, the kept lines, one
// "!LINK" line per link, then one line per file echo. The file written (ConfigText) is that form
// laid out as the file it replaces was: each comment (an empty or ";" line) stays before the line
// it preceded, and the lines end as the old file's first line did (CR LF for a new file). The
// new text goes to a temporary file in the same folder, is made durable and then replaces the old
// file in one step, so a crash leaves either the old file or the new one, whole.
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

// The file that replaces `original` (the bytes of the file the configuration was read from, empty
// for none) with the configuration. A comment before a line that is gone (a removed echo) goes
// before the line after it; comments after the last line stay at the end.
std::string ConfigText(const Configuration& config, const std::string& original);

// Replaces `fileName` with the text, written whole under a temporary name of this process in its
// folder (dos/temporary_files.h) first; throws dos::IoError naming the step that failed, with the
// old file left in place and no temporary. A read-only file is not replaced (error 5).
void ReplaceConfigFile(const std::string& text, const std::string& fileName);

// The bytes of the file (empty when there is none); throws dos::IoError when it cannot be read.
std::string ConfigFileBytes(const std::string& fileName);

// ReplaceConfigFile with the ConfigText of the configuration over the file as it is.
void RewriteConfiguration(const Configuration& config, const std::string& fileName);

}  // namespace config
