// The hook that long loops call (copy and CRC loops, the log writer, configuration and RA file
// readers, the file database writer): the place where the processor could be given to other
// programs. The kernel schedules us fairly without being asked, so it does nothing.
#pragma once

namespace fido {

inline void ReleaseTimeSlice() {}

}  // namespace fido
