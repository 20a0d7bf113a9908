// Reading PELK.CFG: the one reader, for pelk's run and for mirt's rewrite of the file.
//
// A line is cut to kMaxLineLength. Empty and ";" lines before the first other line, and ";" lines
// after it, are comments; the first other line is the inbound folder, taken whole. Every later
// line splits at its first blank into a tag and a value: a "!" tag is a directive, any other tag
// starts a file echo line, and a line without a tag defines nothing. Lines of blanks are skipped.
#pragma once

#include <string>

#include "config/configuration.h"
#include "dos/textfile.h"

namespace config {

// Reads the file; throws dos::IoError when it cannot be opened or read.
Configuration LoadConfiguration(const std::string& path);
// The same over an open reader (tests and fuzzing feed bytes); an error names the reader's file.
Configuration ReadConfiguration(dos::TextReader& reader);

}  // namespace config
