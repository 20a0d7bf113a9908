// The five kinds of archive: how a kind is recognised (the archive's first byte) and how a link's
// ALLTICS compression names one (a letter).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelk {

enum class ArchiverKind { kZip, kArc, kArj, kRar, kLha };

// The kind whose archives begin with this byte: 1Ah ARC, 50h ("P") ZIP, 60h ARJ, 52h ("R") RAR,
// 25h ("%") LHA. Only this byte counts, so an LHA archive whose first header is not 25h bytes
// long is not recognised.
std::optional<ArchiverKind> KindOfFirstByte(uint8_t firstByte);

// The kind of the archive at the path by its first byte; none for an empty file, which is no
// archive. Throws dos::IoError when the file cannot be opened or read.
std::optional<ArchiverKind> KindOfArchive(const std::string& path);

// The kind a compression letter selects, in either case: Z ZIP, A ARJ, P ARC, L LHA, R RAR.
std::optional<ArchiverKind> KindOfLetter(char letter);

// "ZIP", "ARC", ... for messages.
const char* KindName(ArchiverKind kind);

}  // namespace pelk
