// A link's busy flag in a binkley-style outbound (NNNNFFFF.bsy): whoever holds it may change the
// link's flow file or send from it, so the mailer never reads a flow file being changed. It holds
// the id of the process that made it, as the mailer's flags do, so that one left by a process
// that ended is removed instead of keeping the link busy for ever.
#pragma once

#include <chrono>
#include <string>

#include "dos/status.h"

namespace pelk {

// How long pelk waits for a busy link, in whole seconds; 10 when unset or not a number.
inline constexpr const char* kBusyWaitVariable = "PELK_BUSY_WAIT";
inline constexpr int kDefaultBusyWaitSeconds = 10;
std::chrono::milliseconds BusyFlagWait();

class BusyFlag {
 public:
  BusyFlag() = default;
  ~BusyFlag();  // removes a flag it holds
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

  // Takes the flag at `path` by creating it exclusively, with this process's id in it. While
  // another process holds it, tries again now and then for up to `wait`; a flag naming a process
  // that has ended is removed and taken. Ok with Held() when taken, Ok without when another kept
  // it all that time; otherwise the failure to make or read it.
  dos::Status Take(const std::string& path, std::chrono::milliseconds wait);
  bool Held() const { return !path_.empty(); }
  // Removes the flag it holds: the failure when it cannot (the link stays busy for the mailer).
  dos::Status Release();

 private:
  // Makes the flag with our id in it; kFileExists while another holds it.
  dos::Status Create(const std::string& path);
  // Removes the flag when the process it names has ended: whether it did.
  bool RemovedWhenStale(const std::string& path);

  std::string path_;  // of the flag held
};

}  // namespace pelk
