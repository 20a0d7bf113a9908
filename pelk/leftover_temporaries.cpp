#include "pelk/leftover_temporaries.h"

#include <string>
#include <vector>

#include "config/run_lock.h"
#include "dos/path.h"

namespace pelk {

void RemoveLeftoverTemporaries(RunContext& ctx) {
  std::vector<std::string> folders = {ctx.config.main.inboundDir, ctx.config.main.netmailDir};
  for (const config::LinkEntry& link : ctx.config.links) {
    folders.push_back(config::OutboundFolder(link));
  }
  // The list of flow lines for busy links is replaced through a temporary beside the
  // configuration.
  if (!ctx.config.main.bsoRoot.empty()) {
    const std::string folder = dos::DirectoryPart(ctx.configPath);
    folders.push_back(folder.empty() ? "." : folder);
  }
  config::RemoveLeftoverTemporaries(folders, [&](const std::string& line, bool failed) {
    ctx.log.WriteLog(failed ? "!! " + line : line);
  });
}

}  // namespace pelk
