// The date text that ends the Path line of a ticket for a link.
#pragma once

#include <string>

#include "fidoutil/clock.h"

namespace pelk {

// "Mon Jul 15 09:05:07 1996", then, when TZ is set and not empty, " UTC" and the offset of the
// local time from UTC as a sign and four digits (" UTC-0500" for EST5EDT in winter, " UTC+0100"
// for CET). The offset is the one TZ gives for that local time.
std::string PathDateText(const fido::ClockReading& now);

// " UTC+HHMM" / " UTC-HHMM" for an offset east of UTC in seconds.
std::string UtcOffsetText(long secondsEast);

}  // namespace pelk
