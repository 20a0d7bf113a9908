#include "pelk/unpack_archives.h"

#include <algorithm>
#include <vector>

#include "dos/commit_batch.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/time_slice.h"
#include "pelk/archivers.h"
#include "pelk/set_aside.h"
#include "pelk/staging_folder.h"
#include "pelk/unpack_limit.h"

namespace pelk {
namespace {

constexpr size_t kCompareBlock = 64 * 1024;

void Notice(RunContext& ctx, const std::string& line) {
  ctx.log.WriteLog("!! " + line);
  ctx.screen.ShowMessage(line);
}

void AddToBatch(dos::CommitBatch& batch, const std::string& path) {
  dos::File file;
  dos::ThrowIfError(file.Open(path, dos::Access::kRead));
  dos::ThrowIfError(batch.Add(file));
}

bool SameBytes(const std::string& a, const std::string& b) {
  dos::File fileA, fileB;
  dos::ThrowIfError(fileA.Open(a, dos::Access::kRead));
  dos::ThrowIfError(fileB.Open(b, dos::Access::kRead));
  int64_t sizeA = 0, sizeB = 0;
  dos::ThrowIfError(fileA.Size(sizeA));
  dos::ThrowIfError(fileB.Size(sizeB));
  if (sizeA != sizeB) return false;
  std::vector<char> blockA(kCompareBlock), blockB(kCompareBlock);
  for (;;) {
    size_t gotA = 0, gotB = 0;
    dos::ThrowIfError(fileA.Read(blockA.data(), blockA.size(), gotA));
    dos::ThrowIfError(fileB.Read(blockB.data(), blockB.size(), gotB));
    if (gotA != gotB || !std::equal(blockA.begin(), blockA.begin() + gotA, blockB.begin())) {
      return false;
    }
    if (gotA == 0) return true;
  }
}

// Another link's waiting file (or ticket) may have the name: it stays, and the newcomer takes a
// free name beside it. A ticket keeps its extension, and so its turn; its File line is what
// names the file it is about. A file of the same bytes is this archive's own, from a run that
// stopped before it could delete the archive: it is not taken twice.
void MoveIntoInbound(RunContext& ctx, const StagingFolder& folder, const std::string& archive,
                     dos::CommitBatch& batch) {
  const std::string& inbound = ctx.config.main.inboundDir;
  for (const std::string& name : folder.Files()) {
    if (dos::Exists(inbound + name) && SameBytes(folder.Path() + name, inbound + name)) {
      ctx.log.WriteLog("   " + name + " from " + archive + " is in the inbound already");
      continue;
    }
    const std::string placed = fido::RenameToFreeName(folder.Path() + name, inbound + name);
    AddToBatch(batch, placed);
    const std::string placedName = dos::NamePart(placed);
    if (placedName != name) {
      Notice(ctx, name + " from " + archive + " is taken in the inbound: kept as " + placedName);
    }
  }
}

void SetAside(RunContext& ctx, const std::string& path, const std::string& reason) {
  const std::string aside = SetAsideArchive(path);
  Notice(ctx, reason + "; set aside as " + dos::NamePart(aside));
}

}  // namespace

void UnpackTicketArchives(RunContext& ctx) {
  const std::string& inbound = ctx.config.main.inboundDir;
  const std::string mask = inbound + ctx.config.main.allticsMask;
  std::vector<dos::FindEntry> archives;
  const dos::Status found = dos::FindFiles(mask, 0, archives);
  if (found.Code() == dos::kFileNotFound) return;
  dos::ThrowIfError(found);
  for (const dos::FindEntry& entry : archives) {
    fido::ReleaseTimeSlice();
    ctx.log.WriteLog(">> Unpacking " + entry.name);
    ctx.screen.ShowStatus("Unpacking " + entry.name);
    const std::string path = inbound + entry.name;
    dos::CommitBatch batch;
    Unpacked unpacked;
    {
      StagingFolder folder(inbound);
      unpacked = UnpackArchive(ctx.screen, path, folder.Path(), "*.*",
                               UnpackLimitFor(path, inbound));
      // Tickets that could not be taken out for want of the archiver wait in their archive for
      // a run that has it.
      if (!unpacked.archiverRan) {
        Notice(ctx, unpacked.problem + " (" + entry.name +
                        " waits in the inbound for a run that can unpack it)");
        continue;
      }
      if (!unpacked.kind) {
        SetAside(ctx, path, entry.name + " is no archive pelk can unpack");
        continue;
      }
      // Nothing of an archive over its limit is taken: the folder goes with all of it.
      if (unpacked.tooLarge) {
        SetAside(ctx, path, unpacked.problem);
        continue;
      }
      MoveIntoInbound(ctx, folder, entry.name, batch);
    }
    // What came out is on disk under its names before the archive it came from goes.
    dos::ThrowIfError(batch.AddFolder(inbound));
    dos::ThrowIfError(batch.Flush());
    if (!unpacked.problem.empty()) {
      SetAside(ctx, path, unpacked.problem);
    } else {
      dos::ThrowIfError(dos::Delete(path));
    }
  }
}

}  // namespace pelk
