// DOS packed date and time (date in the high word, time in the low word, local time) and the
// host's seconds since the epoch.
#pragma once

#include <cstdint>
#include <ctime>

namespace dos {

// Times before 1980 or after 2107, which the packed form cannot hold, become its first or last
// moment; odd seconds round down, as DOS stores two-second steps.
uint32_t PackTime(time_t seconds);
// A packed value with a month or day of 0 is taken as the first month or day.
time_t UnpackTime(uint32_t packed);
// The local time a packed value names, with those two corrections, for UnpackTime (and for
// comparing it with the C library's conversion); whether daylight saving time holds is left open.
tm PackedLocalTime(uint32_t packed);

}  // namespace dos
