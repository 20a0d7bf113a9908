#include "pelk/archivers.h"

#include <cstdio>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/text.h"
#include "fidoutil/time_slice.h"
#include "pelk/archive_entry_name.h"
#include "pelk/archive_reader.h"
#include "pelk/archive_writer.h"
#include "pelk/arj_arc_listing.h"
#include "pelk/run_swapped.h"
#include "pelk/staging_folder.h"

namespace pelk {
namespace {

// The outside programs and their commands: unpack without folders, overwriting; add, creating
// the archive when it is missing, storing names without folders.
struct ChildArchiver {
  const char* program;
  std::vector<std::string> unpack;  // before the archive
  std::vector<std::string> pack;    // before the archive; the names follow it
};

ChildArchiver ChildArchiverOf(ArchiverKind kind) {
  switch (kind) {
    case ArchiverKind::kArj: return {"arj", {"e", "-y"}, {"a", "-y", "-e"}};
    case ArchiverKind::kArc: return {"arc", {"eo"}, {"a"}};
    case ArchiverKind::kRar: return {"rar", {}, {"a", "-ep", "-y"}};
    case ArchiverKind::kZip:
    case ArchiverKind::kLha: break;
  }
  return {"", {}, {}};
}

// The kinds written in process, and how; the others are packed by their programs.
using InProcessPacker = std::string (*)(const std::string&, const std::vector<std::string>&);
InProcessPacker InProcessPackerOf(ArchiverKind kind) {
  if (kind == ArchiverKind::kZip) return &AddToZip;
  if (kind == ArchiverKind::kLha) return &AddToLha;
  return nullptr;
}

bool ReadInProcess(ArchiverKind kind) {
  return kind != ArchiverKind::kArj && kind != ArchiverKind::kArc;
}

std::string StatusText(uint16_t status) {
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", static_cast<unsigned>(status));
  return text;
}

// A child runs in another folder than ours: it gets the absolute host path.
std::string ChildPath(const std::string& dosPath) {
  std::string host;
  dos::ThrowIfError(dos::HostPathForCreate(dosPath, host));
  if (host.starts_with("/")) return host;
  std::string current;
  dos::ThrowIfError(dos::CurrentDir(current));
  return current + host;
}

// Runs the program in the folder and draws the screen again; "" when it ran, else why it did not.
std::string RunArchiver(Screen& screen, const std::string& program,
                        const std::vector<std::string>& args, const std::string& folder,
                        uint16_t& status) {
  fido::ReleaseTimeSlice();
  status = RunSwapped(program, args, folder);
  screen.Redraw();
  fido::ReleaseTimeSlice();
  if (status == kProgramNotFound) return program + " not found on PATH";
  if (status > 0xFF) return "cannot run " + program + ": status " + StatusText(status);
  return "";
}

Unpacked TooLarge(ArchiverKind kind, const std::string& archivePath, int64_t limit) {
  Unpacked result;
  result.kind = kind;
  result.tooLarge = true;
  result.problem = archivePath + " unpacks to more than " + std::to_string(limit) + " bytes";
  return result;
}

ArchiveListing ListEntries(ArchiverKind kind, const std::string& path) {
  if (ReadInProcess(kind)) return ListArchive(path);
  dos::File file;
  dos::ThrowIfError(file.Open(path, dos::Access::kRead));
  const ReadAtFunction readAt = [&file](int64_t offset, void* buffer, size_t n) {
    size_t got = 0;
    dos::ThrowIfError(file.ReadAt(offset, buffer, n, got));
    return got;
  };
  return kind == ArchiverKind::kArj ? ListArjEntries(readAt) : ListArcEntries(readAt);
}

int64_t DeclaredSize(const ArchiveListing& listing) {
  int64_t total = 0;
  for (const ListedEntry& entry : listing.entries) total += entry.size;
  return total;
}

int64_t SizeOfFiles(const StagingFolder& folder) {
  int64_t total = 0;
  for (const std::string& name : folder.Files()) {
    int64_t size = 0;
    dos::ThrowIfError(dos::FileSize(folder.Path() + name, size));
    total += size;
  }
  return total;
}

// The outside program unpacks into a folder of its own; only files with safe names that match
// the mask move on into the target. An archive with anything but plain files (links above all)
// is not handed to the program at all: it would make them; nor is one whose entries say they
// unpack to more than the limit.
Unpacked UnpackWithChild(Screen& screen, ArchiverKind kind, const std::string& archivePath,
                         const std::string& targetDir, const std::string& mask, int64_t limit) {
  Unpacked result;
  result.kind = kind;
  // The programs expand wildcards in the archive's name themselves: such a name is no name.
  if (dos::NamePart(archivePath).find_first_of("*?") != std::string::npos) {
    result.problem = archivePath + ": a wildcard in the name";
    return result;
  }
  // What lies past damage is not known, so a damaged archive is not handed on either.
  const ArchiveListing listing = ListEntries(kind, archivePath);
  if (!listing.damage.empty()) {
    result.problem = archivePath + ": " + listing.damage;
    return result;
  }
  for (const ListedEntry& entry : listing.entries) {
    if (!entry.plainFile) {
      result.problem = archivePath + " holds " + entry.storedName + ", which is not a file";
      return result;
    }
  }
  if (DeclaredSize(listing) > limit) return TooLarge(kind, archivePath, limit);
  const ChildArchiver archiver = ChildArchiverOf(kind);
  std::vector<std::string> args = archiver.unpack;
  args.push_back(ChildPath(archivePath));
  StagingFolder staging(targetDir);
  uint16_t status = 0;
  result.problem = RunArchiver(screen, archiver.program, args, staging.Path(), status);
  if (!result.problem.empty()) {
    result.archiverRan = false;
    return result;
  }
  // Headers can understate what the program then writes.
  if (SizeOfFiles(staging) > limit) return TooLarge(kind, archivePath, limit);
  for (const std::string& name : staging.Files()) {
    if (SafeEntryName(name) != name || !dos::MatchMask(name, mask)) continue;
    fido::RenameToFreeName(staging.Path() + name, targetDir + name);
  }
  return result;
}

// Whether the archive now lists each name (without regard to case) as a file.
Packed ListedNames(ArchiverKind kind, const std::string& archivePath,
                   const std::vector<std::string>& names) {
  Packed packed;
  if (!dos::Exists(archivePath)) {
    packed.problem = archivePath + " was not made";
    return packed;
  }
  const ArchiveListing listing = ListEntries(kind, archivePath);
  if (!listing.damage.empty()) {
    packed.problem = archivePath + ": " + listing.damage;
    return packed;
  }
  for (const std::string& name : names) {
    const std::string upper = fido::UpperText(name);
    for (const ListedEntry& entry : listing.entries) {
      if (entry.plainFile && fido::UpperText(SafeEntryName(entry.storedName)) == upper) {
        packed.names.push_back(name);
        break;
      }
    }
  }
  return packed;
}

}  // namespace

Unpacked UnpackArchive(Screen& screen, const std::string& archivePath,
                       const std::string& targetDir, const std::string& mask, int64_t limit) {
  const std::optional<ArchiverKind> kind = KindOfArchive(archivePath);
  if (!kind) return {};
  if (!ReadInProcess(*kind)) {
    return UnpackWithChild(screen, *kind, archivePath, targetDir, mask, limit);
  }
  const UnpackResult unpacked = ExtractArchive(archivePath, targetDir, mask, limit);
  if (unpacked.tooLarge) return TooLarge(*kind, archivePath, limit);
  Unpacked result;
  result.kind = kind;
  if (!unpacked.damage.empty()) result.problem = archivePath + ": " + unpacked.damage;
  return result;
}

Packed PackArchive(Screen& screen, ArchiverKind kind, const std::string& archivePath,
                   const std::string& folder, const std::vector<std::string>& names) {
  if (const InProcessPacker pack = InProcessPackerOf(kind)) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(folder + name);
    Packed packed;
    packed.problem = pack(archivePath, paths);
    if (!packed.problem.empty()) return packed;
  } else {
    const ChildArchiver archiver = ChildArchiverOf(kind);
    std::vector<std::string> args = archiver.pack;
    args.push_back(ChildPath(archivePath));
    for (const std::string& name : names) args.push_back(NameArgument(name));
    uint16_t status = 0;
    Packed packed;
    packed.problem = RunArchiver(screen, archiver.program, args, folder, status);
    if (packed.problem.empty() && status != 0) {
      packed.problem = std::string(archiver.program) + " ended with code " + std::to_string(status);
    }
    if (!packed.problem.empty()) return packed;
  }
  return ListedNames(kind, archivePath, names);
}

}  // namespace pelk
