/*
 * Sorts the arguments into words, the json switch and named values, which the commands then look
 * up through Value.
 */
#include "tools/msgtool/options.h"

namespace msgtool {

std::string CommandLine::Value(const std::string& name, const std::string& fallback) const {
  auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

bool ParseCommandLine(int argc, char** argv, const std::set<std::string>& valueOptions,
                      CommandLine& line, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only a leading "--" marks an option, so "-1" is a word.
    if (arg.rfind("--", 0) != 0) {
      line.words.push_back(arg);
      continue;
    }
    const std::string name = arg.substr(2);
    if (name == "json") {
      line.json = true;
    } else if (!valueOptions.contains(name)) {
      error = "unknown option " + arg;
      return false;
    } else if (i + 1 >= argc) {
      error = "option " + arg + " needs a value";
      return false;
    } else {
      // Takes the next argument whatever it looks like: "--subject --json" sets the subject to
      // "--json". A repeated option keeps its last value.
      line.values[name] = argv[++i];
    }
  }
  return true;
}

}  // namespace msgtool
