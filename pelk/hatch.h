// `pelk hatch FILE TAG [--desc TEXT] [--replaces NAME] [CONFIG]`: a file of this system sent into
// a file echo, with the same outcome as a ticket for that echo received from ourselves.
//
// The hatch is a run of pelk with one more step before the tickets: FILE is checked, copied into
// the inbound (under a temporary name, renamed once whole) and given a ticket of ours there,
// recorded in PELK.HAT before the ticket takes its name (hatch_record.h). The run then processes
// that ticket with the others, under the run journal: copied into the echo's area with its
// database entry, sent to each link with a ticket of its own, reported. A crash at any step
// leaves either nothing, a copy that the same command takes again, or a staged ticket that the
// next run (of either kind) finishes; the same command given again once the record says the
// ticket is done with is refused, so it never sends the file twice.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "pelk/run.h"
#include "pelk/screen.h"

namespace pelk {

// The exit code of a hatch refused before anything was changed.
inline constexpr int kExitHatchRefused = 65;

struct HatchRequest {
  std::string file;      // as given, from the start directory
  std::string tag;
  std::string desc;      // empty: none given
  std::string replaces;  // empty: none given
  std::vector<std::string> runArgs;  // the configuration, when one is named
};

// Why a hatch was refused, after "hatch refused: ".
class HatchRefused : public std::runtime_error {
 public:
  explicit HatchRefused(const std::string& reason);
};

// The request of the arguments after "hatch", or false for arguments pelk hatch does not take.
bool ParseHatchArguments(const std::vector<std::string>& args, HatchRequest& request);

// Runs pelk with the hatch, as RunPelk does; a refused hatch throws HatchRefused after the run's
// stop line, having changed nothing.
int RunHatch(const HatchRequest& request, Screen& screen);

}  // namespace pelk
