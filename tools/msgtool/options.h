// The command line of msgtool: words in order, "--json", and "--NAME VALUE" options.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace msgtool {

struct CommandLine {
  std::vector<std::string> words;  // the command and its positional arguments
  bool json = false;
  std::map<std::string, std::string> values;  // option name without "--" → value

  // The value of an option, or `fallback` when it was not given.
  std::string Value(const std::string& name, const std::string& fallback) const;
};

// Splits the arguments; options outside `valueOptions` (and "--json") are refused. False with
// `error` set when an option is unknown or has no value.
bool ParseCommandLine(int argc, char** argv, const std::set<std::string>& valueOptions,
                      CommandLine& line, std::string& error);

}  // namespace msgtool
