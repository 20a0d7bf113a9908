// A warning of the run: one line for the sysop wherever they look (the log while it is open, the
// status screen, standard error), the run going on.
#pragma once

#include <string>

#include "pelk/run.h"

namespace pelk {

// "!! TEXT" in the log and TEXT on the screen while the log is open, "pelk: TEXT" on standard
// error always.
void Warn(RunContext& ctx, const std::string& text);

}  // namespace pelk
