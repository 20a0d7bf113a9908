#include "pelk/leftover_temporaries.h"

#include <string>
#include <vector>

#include "config/run_lock.h"

namespace pelk {

void RemoveLeftoverTemporaries(RunContext& ctx) {
  std::vector<std::string> folders = {ctx.config.main.inboundDir, ctx.config.main.netmailDir};
  for (const config::LinkEntry& link : ctx.config.links) {
    folders.push_back(config::OutboundFolder(link));
  }
  config::RemoveLeftoverTemporaries(folders, [&](const std::string& line, bool failed) {
    ctx.log.WriteLog(failed ? "!! " + line : line);
  });
}

}  // namespace pelk
