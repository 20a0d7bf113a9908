// Reading PELK.CFG: the one reader, for pelk's run and for mirt's rewrite of the file.
//
// A line is cut to kMaxLineLength. Empty and ";" lines before the first other line, and ";" lines
// after it, are comments; the first other line is the inbound folder, taken whole. Every later
// line splits at its first blank into a tag and a value: a "!" tag is a directive, any other tag
// starts a file echo line, and a line without a tag defines nothing. Lines of blanks are skipped.
#pragma once

#include <string>

#include "config/config_problems.h"
#include "config/configuration.h"
#include "dos/textfile.h"

namespace config {

// Reads the file, its relative paths (the inbound, !NETMAIL, the links' outbound folders) taken
// from the folder that holds it, and adds to `problems` every mistake found in it: unknown
// keywords, switches that are neither ON nor OFF, an inbound line that names no folder of its own,
// a missing or unreadable !ADDRESS and !LINK lines whose fields are out of place. Throws
// dos::IoError when the file cannot be opened or read.
Configuration LoadConfiguration(const std::string& path, ConfigProblems& problems);
// The same over an open reader (tests and fuzzing feed bytes), paths as written; the problems, when
// asked for, name the file `name`. An error names the reader's file.
Configuration ReadConfiguration(dos::TextReader& reader, ConfigProblems* problems = nullptr,
                                const std::string& name = "PELK.CFG");

}  // namespace config
