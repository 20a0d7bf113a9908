// The report of the files received in a run, posted into the RA message area of !TICKET.
#pragma once

#include <string>

#include "msgbase/factory.h"
#include "pelk/run.h"

namespace pelk {

// "PELK ver. 1.2α", α being E0h in code page 437.
inline constexpr const char* kReportFrom = "PELK ver. 1.2\xE0";
inline constexpr const char* kReportSubject = "Files received for processing";

// Posts the report buffer as one message into the report area and empties it. An area that is
// missing is created (its folder too); a report that cannot be posted is dropped with one warning:
// a "!!" log line while the log is open, else a line on standard error.
void PostReport(RunContext& ctx);

// The folder the area's files lie in, as the identifier names it: the text after the board number
// for Hudson, the directory part of the base path for JAM, the area text for the other formats.
std::string ReportAreaFolder(const msgbase::MsgAreaId& id);

}  // namespace pelk
