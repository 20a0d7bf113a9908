// The least the output of a pelk run can cost on this machine: the files pelk must write for
// each ticket, made with plain system calls and nothing else (no reading of the tickets' lines,
// no checks, no look-ups), under the same rules of durability: written files flushed to disk in
// groups before the received files they replace are deleted, the flush and the deletion on a
// thread of their own.
// It tells how much of pelk's time is the file system's and how much pelk's own.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ReceivedTicket {
  std::string file;        // host paths
  std::string ticket;
  std::string areaFolder;  // ending in "/"
};

struct OutputPlace {
  std::vector<ReceivedTicket> tickets;
  std::vector<std::string> outbounds;  // the links that get every file, ending in "/"
  std::string netmailFolder;           // ending in "/"
  std::string fileBaseFolder;          // ending in "/": the three database files go there
};

// Writes it all (into folders that exist and hold none of the names written) and returns the
// seconds it took, the final flush included.
double LeastOutputSeconds(const OutputPlace& place);

}  // namespace bench
