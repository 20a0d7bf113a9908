#include "pelk/archive_kind.h"

#include "dos/errors.h"
#include "dos/file.h"
#include "fidoutil/text.h"

namespace pelk {

std::optional<ArchiverKind> KindOfFirstByte(uint8_t firstByte) {
  switch (firstByte) {
    case 0x1A: return ArchiverKind::kArc;
    case 0x50: return ArchiverKind::kZip;
    case 0x60: return ArchiverKind::kArj;
    case 0x52: return ArchiverKind::kRar;
    case 0x25: return ArchiverKind::kLha;
    default: return std::nullopt;
  }
}

std::optional<ArchiverKind> KindOfArchive(const std::string& path) {
  dos::File file;
  dos::ThrowIfError(file.Open(path, dos::Access::kRead));
  uint8_t firstByte = 0;
  size_t got = 0;
  dos::ThrowIfError(file.Read(&firstByte, 1, got));
  if (got == 0) return std::nullopt;
  return KindOfFirstByte(firstByte);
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
