#include "pelk/leftover_temporaries.h"

#include <string>
#include <vector>

#include "config/run_lock.h"
#include "dos/path.h"
#include "pelk/bso_layout.h"

namespace pelk {

void RemoveLeftoverTemporaries(RunContext& ctx) {
  std::vector<std::string> folders = {ctx.config.main.inboundDir, ctx.config.main.netmailDir};
  for (const config::LinkEntry& link : ctx.config.links) {
    folders.push_back(config::OutboundFolder(link));
  }
  // With flow files: the list of flow lines owed is replaced through a temporary beside the
  // configuration, and busy flags are made as temporaries beside the links' flow files.
  const config::MainConfig& main = ctx.config.main;
  std::string root;
  if (!main.bsoRoot.empty() && dos::HostPath(main.bsoRoot, root).Ok()) {
    const std::string folder = dos::DirectoryPart(ctx.configPath);
    folders.push_back(folder.empty() ? "." : folder);
    for (const config::LinkEntry& link : ctx.config.links) {
      folders.push_back(
          FlowFileNamesOf(root, main.mainAddress.zone, link.address, main.bsoFlavour).folder);
    }
  }
  config::RemoveLeftoverTemporaries(folders, [&](const std::string& line, bool failed) {
    ctx.log.WriteLog(failed ? "!! " + line : line);
  });
}

}  // namespace pelk
