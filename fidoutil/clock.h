// The one clock of the system.
//
// The environment variable FIDO_CLOCK="YYYY-MM-DD HH:MM:SS" fixes it (a testing aid); it is read on
// every call, so a test may set it at any time, and a value that does not have exactly that form is
// ignored. Otherwise the clock is the local time of the machine.
#pragma once

#include "fidoutil/date_time.h"

namespace fido {

struct ClockReading {
  DateTimeRec dateTime;  // seconds included
  int weekday = 0;       // 0 = Sunday
};

ClockReading Now();

}  // namespace fido
