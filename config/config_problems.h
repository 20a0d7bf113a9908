// Mistakes in PELK.CFG, found before a run touches anything: each is one line for the sysop,
// naming the file (and the line, where one is at fault) and what to write instead.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace config {

struct ConfigProblem {
  bool stopsRun = false;  // the run cannot do its job with the file as it is
  std::string text;       // "PELK.CFG line 4: unknown keyword !ADRESS (ignored)"
  bool operator==(const ConfigProblem&) const = default;
};
using ConfigProblems = std::vector<ConfigProblem>;

// The exit code of a run that a mistake in its configuration stopped (sysexits' EX_CONFIG).
inline constexpr int kExitConfigRefused = 78;

// Thrown by a program whose configuration holds a mistake that stops the run; what() is the line
// that says so: "PELK.CFG: the mistake above stops the run; nothing was moved or deleted".
class ConfigRefused : public std::runtime_error {
 public:
  ConfigRefused(const std::string& configPath, size_t stopping);
};

// Prints every problem through `print`, then throws ConfigRefused when one of them stops the run.
void ReportProblems(const ConfigProblems& problems, const std::string& configPath,
                    const std::function<void(const std::string&)>& print);

// The problem of a configuration without !NETMAIL for a program that needs the netmail folder;
// `use` says what for ("pelk writes a file attach there for every file it sends to a link").
ConfigProblem NetmailRequired(const std::string& configPath, const std::string& use);

}  // namespace config
