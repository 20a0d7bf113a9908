#include "pelk/unpack_archives.h"

#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "fidoutil/time_slice.h"
#include "pelk/archivers.h"

namespace pelk {

void UnpackTicketArchives(RunContext& ctx) {
  const std::string& inbound = ctx.config.main.inboundDir;
  const std::string mask = inbound + ctx.config.main.allticsMask;
  std::vector<dos::FindEntry> archives;
  const int found = dos::FindFiles(mask, 0, archives);
  if (found == dos::kFileNotFound) return;
  dos::ThrowIfError(found, "search", mask);
  for (const dos::FindEntry& entry : archives) {
    fido::ReleaseTimeSlice();
    ctx.log.WriteLog(">> Unpacking " + entry.name);
    ctx.screen.ShowStatus("Unpacking " + entry.name);
    const std::string path = inbound + entry.name;
    const Unpacked unpacked = UnpackArchive(ctx.screen, path, inbound, "*.*");
    if (!unpacked.problem.empty()) {
      ctx.log.WriteLog("!! " + unpacked.problem);
      ctx.screen.ShowMessage(unpacked.problem);
    }
    // Tickets that could not be taken out for want of the archiver wait in their archive for a
    // run that has it; anything else, an archive or not, has given what it holds.
    if (!unpacked.archiverRan) continue;
    dos::ThrowIfError(dos::Delete(path), "delete", path);
  }
}

}  // namespace pelk
