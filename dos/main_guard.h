// The failure convention of every program: a file operation whose failure nothing handles ends
// the program with one line on standard error and the DOS error number as the exit code.
#pragma once

#include <exception>
#include <string>

namespace dos {

// What ends a program stopped by an exception: the text after "PROGRAM: " and the exit code.
struct StopReason {
  std::string message;
  int code = 1;
};

// A dos::IoError is its message and its DOS error number; running out of memory is "out of
// memory" and 8; any other std::exception its message and 1. Anything else is rethrown. A program
// that also logs its stop line takes the text from here, so the log and standard error agree.
StopReason DescribeStop(const std::exception_ptr& error);

// Runs body(argc, argv) and answers its exit code. An exception escaping it prints
// "PROGRAM: " + DescribeStop's message ("PROGRAM: OPERATION PATH: error N (TEXT)" for a
// dos::IoError) and answers its code. main is then
// `return dos::RunProgram("pelk", Run, argc, argv);`.
int RunProgram(const char* programName, int (*body)(int, char**), int argc, char** argv);

}  // namespace dos
