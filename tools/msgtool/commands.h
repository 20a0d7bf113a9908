// The commands of msgtool. Each opens the area through the factory, does its work and answers the
// exit status: 0; kUsageError for a command line that makes no command; 1 for an area that is
// not there or does not open, a message that is not there, a text stored other than given;
// otherwise the library's result code. A failure is one line on standard error first.
//
// Texts are shown in the terminal's character set and what the user typed (names, subjects, the
// text of a post) is stored in code page 437.
#pragma once

#include "fidoutil/terminal_charset.h"
#include "tools/msgtool/options.h"

namespace msgtool {

// The exit status of a usage error, the same in every program of the system.
constexpr int kUsageError = 2;

int ListCommand(const CommandLine& line, const fido::TerminalCharset& terminal);
int ReadCommand(const CommandLine& line, const fido::TerminalCharset& terminal);
int PostCommand(const CommandLine& line, const fido::TerminalCharset& terminal);
int DeleteCommand(const CommandLine& line);
int FindCommand(const CommandLine& line, const fido::TerminalCharset& terminal);
int LastReadCommand(const CommandLine& line, const fido::TerminalCharset& terminal);

}  // namespace msgtool
