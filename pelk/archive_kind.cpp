/*
 * Sorts a file into one of the archive kinds by its first two bytes, and leaves it to libarchive
 * through InProcessKind when neither mark tested here fits. The letter and name lookups are plain
 * switches that share no state with it.
 */
#include "pelk/archive_kind.h"

#include <cstdint>

#include "dos/errors.h"
#include "dos/file.h"
#include "fidoutil/text.h"
#include "pelk/archive_reader.h"
#include "pelk/arj_arc_listing.h"

namespace pelk {

std::optional<ArchiverKind> KindOfArchive(const std::string& path) {
  uint8_t lead[2] = {};
  size_t got = 0;
  {
    // The block ends this File's life before InProcessKind opens the same path again.
    dos::File file;
    dos::ThrowIfError(file.Open(path, dos::Access::kRead));
    dos::ThrowIfError(file.Read(lead, sizeof lead, got));
  }
  if (got == 0) return std::nullopt;
  // libarchive reads neither of the two kinds the outside programs unpack.
  if (got == sizeof lead && lead[0] == kArjMark0 && lead[1] == kArjMark1) return ArchiverKind::kArj;
  // One byte decides here, so a file of a single byte can still count as ARC.
  if (lead[0] == kArcMark) return ArchiverKind::kArc;
  return InProcessKind(path);
}

std::optional<ArchiverKind> KindOfLetter(char letter) {
  switch (fido::UpperChar(letter)) {
    case 'Z': return ArchiverKind::kZip;
    case 'A': return ArchiverKind::kArj;
    case 'P': return ArchiverKind::kArc;
    case 'L': return ArchiverKind::kLha;
    case 'R': return ArchiverKind::kRar;
    default: return std::nullopt;
  }
}

const char* KindName(ArchiverKind kind) {
  switch (kind) {
    case ArchiverKind::kZip: return "ZIP";
    case ArchiverKind::kArc: return "ARC";
    case ArchiverKind::kArj: return "ARJ";
    case ArchiverKind::kRar: return "RAR";
    case ArchiverKind::kLha: return "LHA";
  }
  return "";
}

}  // namespace pelk
