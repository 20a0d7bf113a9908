// What a run did with the tickets it read, for the log's "Done:" line.
#pragma once

#include <string>

namespace pelk {

struct RunTally {
  int read = 0;       // tickets taken up
  int imported = 0;   // files added to an RA file area
  int forwarded = 0;  // tickets sent on to at least one link
  int refused = 0;    // tickets set aside (.SEC, .BAD)
  int kept = 0;       // tickets left in the inbound for a later run

  // "12 tickets read, 10 imported, 9 forwarded, 1 refused, 1 kept".
  std::string CountsText() const;
};

}  // namespace pelk
