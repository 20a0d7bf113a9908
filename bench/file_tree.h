// The regular files below a folder with their sizes, and how two such listings differ: what the
// pelk benchmarks compare to show that two runs left the same files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Paths relative to the folder listed ("outbound/link1/F1.ZIP") and sizes in bytes.
using FileTree = std::map<std::string, uintmax_t>;

FileTree ListTree(const std::string& folder);

// One line for each path that is in one listing only or has other sizes, naming the two
// listings by `firstName` and `secondName`; empty when they agree.
std::vector<std::string> TreeDifferences(const FileTree& first, const char* firstName,
                                         const FileTree& second, const char* secondName);

}  // namespace bench
