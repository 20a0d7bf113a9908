// Child programs: started with an argument vector, never through a shell, with standard input
// from /dev/null and standard output and error sent to /dev/null unless redirected to a file.
#pragma once

#include <string>
#include <vector>

#include "dos/status.h"

namespace dos {

struct Redirections {
  std::string input;   // DOS path of standard input; empty for /dev/null
  std::string output;  // DOS path of standard output; empty for /dev/null
  bool appendOutput = false;  // else the file is created or truncated
  std::string error;   // standard error, as output; the same path as output shares its file
  bool appendError = false;
};

// Runs the program with the arguments (argv[0] is the program text as given) and waits for it.
// A program text without a separator or drive is looked for along PATH. The child starts in
// workingDir (a DOS path; empty: the caller's folder), which the caller's own process never
// enters, so threads beside the call see no change; the program text and the redirections are
// read from the caller's folder all the same. Succeeds when the child ran, with exitStatus its
// exit code (128 + the signal when a signal ended it). Fails as "run" on the program with
// kFileNotFound (2) when it is not found or the code of a failed start; as "find folder" on
// workingDir with kPathNotFound (3) when that is no folder; as "open" on a redirection file that
// cannot be opened. The child sees only its three standard handles.
Status Spawn(const std::string& program, const std::vector<std::string>& args,
             const Redirections& r, const std::string& workingDir, int& exitStatus);

// The host path of the first executable file of that name along PATH (names matched as the
// layer matches them); empty when there is none.
std::string FindOnPath(const std::string& name);

}  // namespace dos
