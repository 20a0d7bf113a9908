// The failure convention of every program: a file operation whose failure nothing handles ends
// the program with one line on standard error and the DOS error number as the exit code.
#pragma once

namespace dos {

// Runs body(argc, argv) and answers its exit code. A dos::IoError escaping it prints
// "PROGRAM: OPERATION PATH: error N (TEXT)" and answers N; running out of memory prints
// "PROGRAM: out of memory" and answers 8; any other exception prints "PROGRAM: " and its message
// and answers 1. main is then `return dos::RunProgram("pelk", Run, argc, argv);`.
int RunProgram(const char* programName, int (*body)(int, char**), int argc, char** argv);

}  // namespace dos
