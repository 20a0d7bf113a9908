// The five kinds of archive: how a kind is recognised (its signature) and how a link's ALLTICS
// compression names one (a letter).
#pragma once

#include <optional>
#include <string>

namespace pelk {

enum class ArchiverKind { kZip, kArc, kArj, kRar, kLha };

// The kind of the archive at the path by its signature: ARJ by its header mark (60h EAh), ARC by
// its first byte (1Ah), ZIP, RAR and LHA as libarchive reads them (any LHA header level, any
// stub before a ZIP). None for an empty file or anything else, which is no archive pelk can
// unpack. Throws dos::IoError when the file cannot be opened or read.
std::optional<ArchiverKind> KindOfArchive(const std::string& path);

// The kind a compression letter selects, in either case: Z ZIP, A ARJ, P ARC, L LHA, R RAR.
std::optional<ArchiverKind> KindOfLetter(char letter);

// "ZIP", "ARC", ... for messages.
const char* KindName(ArchiverKind kind);

}  // namespace pelk
