#include "pelk/leftover_temporaries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dos/temporary_files.h"

namespace pelk {

void RemoveLeftoverTemporaries(RunContext& ctx) {
  std::vector<std::string> folders = {ctx.config.main.inboundDir, ctx.config.main.netmailDir};
  for (const config::LinkEntry& link : ctx.config.links) {
    folders.push_back(config::OutboundFolder(link));
  }
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string& folder = folders[i];
    if (folder.empty() || std::find(folders.begin(), folders.begin() + i, folder) != folders.begin() + i)
      continue;
    int removed = 0;
    const dos::Status status = dos::RemoveLeftoverTemporaries(folder, removed);
    if (removed > 0) {
      ctx.log.WriteLog("Removed " + std::to_string(removed) + " temporary file" +
                       (removed == 1 ? "" : "s") + " a stopped run left in " + folder);
    }
    if (!status.Ok()) ctx.log.WriteLog("!! Temporary files left: " + status.Message());
  }
}

}  // namespace pelk
