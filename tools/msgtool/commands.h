// The commands of msgtool. Each opens the area through the factory, does its work and answers the
// exit status: 0, or the library's result code after a one-line message on standard error.
#pragma once

#include "tools/msgtool/options.h"

namespace msgtool {

int ListCommand(const CommandLine& line);
int ReadCommand(const CommandLine& line);
int PostCommand(const CommandLine& line);
int DeleteCommand(const CommandLine& line);
int FindCommand(const CommandLine& line);
int LastReadCommand(const CommandLine& line);

}  // namespace msgtool
