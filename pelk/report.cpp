#include "pelk/report.h"

namespace pelk {

// Posting needs the message base; until it is built, the report buffer is only emptied.
void PostReport(RunContext& ctx) { ctx.reportLines.clear(); }

}  // namespace pelk
