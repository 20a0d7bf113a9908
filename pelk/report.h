// The report of the files received in a run, posted into the RA message area of !TICKET.
#pragma once

#include <string>

#include "msgbase/factory.h"
#include "pelk/run.h"

namespace pelk {

// "PELK ver. 1.2α", α being E0h in code page 437.
inline constexpr const char* kReportFrom = "PELK ver. 1.2\xE0";
inline constexpr const char* kReportSubject = "Files received for processing";

// Posts the report buffer as one message into the report area and empties it; true when it
// was stored (or there is no report area). The journal notes the posting before it and its end
// after it, so that a run stopped in between is found to have stored it or not. An area that is
// missing is created (its folder too). A report that cannot be posted is logged ("!!", while the
// log is open) and written to standard error; its lines stay in the journal, and no other report
// is tried in this run: the next run posts them first.
// The last report of a run (`last`) stays undecided in the journal: the next run finds it
// stored or posts its blocks again.
bool PostReport(RunContext& ctx, bool last = false);

// At the start of a run, before the tickets: decides whether a report a stopped run was posting
// was stored, then puts the journal's unposted blocks into the report buffer (posting it when
// full); a journal that holds nothing else then goes. A report area that cannot be opened for
// that keeps everything in the journal, and no report is posted in this run.
void ResumeReport(RunContext& ctx);

// The folder the area's files lie in, as the identifier names it: the text after the board number
// for Hudson, the directory part of the base path for JAM, the area text for the other formats.
std::string ReportAreaFolder(const msgbase::MsgAreaId& id);

}  // namespace pelk
