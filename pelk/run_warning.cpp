/*
 * Log and screen share one condition; standard error gets the text even without an open log.
 */
#include "pelk/run_warning.h"

#include <cstdio>

namespace pelk {

void Warn(RunContext& ctx, const std::string& text) {
  if (ctx.log.IsOpen()) {
    ctx.log.WriteLog("!! " + text);
    ctx.screen.ShowMessage(text);
  }
  std::fprintf(stderr, "pelk: %s\n", text.c_str());
}

}  // namespace pelk
