// The least the output of a pelk run can cost on this machine: exactly the files a pelk run left
// (the same names and sizes in the same folders, taken from the listings of its tree before and
// after), made with plain system calls and nothing else (no reading of the tickets' lines, no
// checks, no look-ups), in the cheapest way this file system allows and under pelk's rules of
// durability:
// - a received file is opened once and copied from that handle by copy_file_range;
// - files a mailer reads (in the outbounds and the netmail folder) appear whole: written as an
//   unnamed file in their folder and linked under their name (O_TMPFILE and linkat; a temporary
//   name and a rename where the file system has no unnamed files);
// - every other file (the file database, the log) is appended to, a ticket's share at a time;
// - the written files are flushed with one syncfs per group of tickets before the received
//   files they replace are deleted, the flush and the deletions on a thread of their own.
// It tells how much of pelk's time is the file system's and how much pelk's own.
#pragma once

#include <string>
#include <vector>

#include "bench/file_tree.h"

namespace bench {

struct ReceivedTicket {
  std::string file;  // host paths
  std::string ticket;
};

struct OutputPlace {
  std::string root;  // host path ending in "/": the listings' paths are relative to it
  std::vector<ReceivedTicket> tickets;
  std::vector<std::string> wholeFolders;  // host paths ending in "/": where files appear whole
};

// Writes below `place.root`, which holds the files of `before`, what a pelk run changed there to
// make `after`, and returns the seconds it took, the final flush included. Stops the benchmark
// on a change it does not know how to make (a file that shrank).
double LeastOutputSeconds(const OutputPlace& place, const FileTree& before, const FileTree& after);

}  // namespace bench
