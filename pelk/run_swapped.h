// Starting a child program and waiting for it, with the status words callers test.
//
// The caller stays in memory while the child runs (nothing here needs the room), so the codes of
// the swapping steps never occur. Children get an argument vector, never a shell: a file name in
// an argument reaches the child as it is. Standard input comes from /dev/null, standard output
// and error go to /dev/null unless an argument redirects them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/spawn.h"

namespace pelk {

// Status words of RunSwapped. A child that ran gives its exit code in the low byte (128 + the
// signal's number when a signal ended it), with a high byte of 0.
inline constexpr uint16_t kProgramNotFound = 0x0200;
inline constexpr uint16_t kNoCurrentDirectory = 0x0201;   // the current directory is unreadable
inline constexpr uint16_t kDirectoryNotFound = 0x0202;    // the program's folder does not exist
inline constexpr uint16_t kBadProgramName = 0x0203;       // no file name, or wildcards in it
inline constexpr uint16_t kBadDrive = 0x0204;             // a drive letter that maps nowhere
inline constexpr uint16_t kNoCommandProcessor = 0x0207;   // a batch file or no program name
inline constexpr uint16_t kStartFailed = 0x0300;          // + the error that kept it from starting
inline constexpr uint16_t kRedirectionFailed = 0x0600;    // + the error opening the file; alone:
                                                          // a malformed redirection

// The interpreter that runs batch files and empty program names: COMSPEC's first word, with the
// rest (from the first delimiter on) as its fixed arguments.
struct CommandProcessor {
  bool found = false;
  std::string path;                    // as FindProgram found it
  std::vector<std::string> arguments;  // the fixed arguments, split at blanks
};

CommandProcessor FindCommandProcessor();

// What CheckPath learnt about a program path.
struct PathCheck {
  int error = 0;  // 0, or -1 current directory unreadable, -2 folder missing, -4 bad drive
  bool hasDirectory = false;  // a folder or drive is given
  bool hasName = false;
  bool hasExtension = false;
  bool wildcards = false;
  bool foundFile = false;  // exists and is not a folder
};

PathCheck CheckPath(const std::string& path);

// Program kinds of FindProgram and TryExtensions.
inline constexpr int kNotFound = 0;
inline constexpr int kProgram = 1;
inline constexpr int kBatchFile = 2;        // ".BAT", run by the command processor
inline constexpr int kCommandProcessor = 3;  // an empty name: the command processor itself

// The kind of the program and, in `name`, the path it was found under: a name with a folder or
// drive where it says, a bare name along PATH (never in the current folder, as shells do). A
// name without extension is tried bare, then with ".COM", ".EXE" and ".BAT". Negative: the
// CheckPath error, -3 for no name or wildcards, -7 for an empty name without a command processor.
int FindProgram(std::string& name, bool haveCommandProcessor);

// The name bare, + ".COM", + ".EXE" (kProgram) or + ".BAT" (kBatchFile): the first that is a
// file wins and is left in `name`; kNotFound otherwise.
int TryExtensions(std::string& name);

// Takes the redirections out of the arguments: an argument beginning with "<" (input), ">"
// (output), ">&" (error), each output form followed by a further ">" to append, with the file name
// after it or, when nothing follows, as the next argument. False for a redirection without a name
// or a handle redirected twice.
bool ParseRedirections(std::vector<std::string>& args, dos::Redirections& redirections);

// A file name as an argument: one beginning with "-", "<" or ">" is given as "./" + name, so that
// no child reads it as an option and no redirection takes it.
std::string NameArgument(const std::string& name);

// Runs the program with the arguments in the working folder (empty: ours) and waits for it;
// returns the status word. The program and redirection names count from our own folder, which
// never changes.
uint16_t RunSwapped(const std::string& program, std::vector<std::string> args,
                    const std::string& workingDir);

}  // namespace pelk
