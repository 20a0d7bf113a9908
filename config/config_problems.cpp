/*
 * Turns a list of configuration mistakes into printed lines and, when at least one of them stops
 * the run, into an exception that counts those. The list is printed in full before the throw, so
 * the summary can point to the mistakes "above" it.
 */
#include "config/config_problems.h"

#include <algorithm>

namespace config {
namespace {

// The wording follows the count: 1 gives "the mistake above stops the run", 2 gives "2 mistakes
// above stop the run".
std::string RefusedText(const std::string& configPath, size_t stopping) {
  const std::string mistakes =
      stopping == 1 ? "the mistake above stops" : std::to_string(stopping) + " mistakes above stop";
  return configPath + ": " + mistakes + " the run; nothing was moved or deleted";
}

}  // namespace

ConfigRefused::ConfigRefused(const std::string& configPath, size_t stopping)
    : std::runtime_error(RefusedText(configPath, stopping)) {}

void ReportProblems(const ConfigProblems& problems, const std::string& configPath,
                    const std::function<void(const std::string&)>& print) {
  for (const ConfigProblem& problem : problems) print(problem.text);
  // Warnings are left out of the count, so a list of warnings alone returns normally.
  const size_t stopping = std::count_if(problems.begin(), problems.end(),
                                        [](const ConfigProblem& p) { return p.stopsRun; });
  if (stopping != 0) throw ConfigRefused(configPath, stopping);
}

ConfigProblem NetmailRequired(const std::string& configPath, const std::string& use) {
  return {true, configPath + ": no !NETMAIL line, and " + use +
                    "; add \"!NETMAIL FOLDER\" naming the netmail folder the mailer reads"};
}

}  // namespace config
