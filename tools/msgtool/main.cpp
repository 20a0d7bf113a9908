// msgtool: a command-line front to the message base library, for sysops and for tests.
#include <iostream>
#include <string>

#include "dos/main_guard.h"
#include "fidoutil/terminal_charset.h"
#include "tools/msgtool/commands.h"
#include "tools/msgtool/options.h"
#include "version/version.h"

namespace {

// Run prints this on standard output for --help and on standard error, after the line that names
// the mistake, for a usage error. msgtool_test.cpp checks its opening words and some of its
// phrases, so a change of wording here may need one there. The literals are joined as they stand,
// so each line carries its own "\n".
constexpr const char* kUsage =
    "usage: msgtool list AREAID [--json]\n"
    "       msgtool read AREAID NUMBER [--json]\n"
    "       msgtool post AREAID [--kind local|echo|net] [--from NAME] [--to NAME]\n"
    "                    [--subject TEXT] [--orig ADDR] [--dest ADDR] [--date MM-DD-YY]\n"
    "                    [--time HH:MM] [--attr NAME,...] [--reply-to N] [--max N]\n"
    "                    text from stdin; --max: the most messages a base it creates keeps\n"
    "       msgtool delete AREAID NUMBER\n"
    "       msgtool find AREAID NAME [NAME2] [--json]\n"
    "       msgtool lastread AREAID KEY [NUMBER] [--user NAME]\n"
    "lastread prints the number of the last message user KEY has read in the area (0 before the\n"
    "first), as a BBS keeps it to know where the user's new messages begin; with NUMBER it\n"
    "stores NUMBER as that user's. KEY: the user's record number in the BBS's user file (*.MSG,\n"
    "Hudson, Squish, Ezycom), or the user number (0 to 4294967295) in JAM, where --user also\n"
    "names the user: the record is found and written by the name's CRC too.\n"
    "Every command takes --zone N: the zone of *.MSG netmail addresses without an INTL line\n"
    "(intra-zone netmail: give the system's own zone); 1 when it is not given.\n"
    "AREAID: F, J, H, S or E followed by the area text: F/srv/bbs/netmail/ (a *.MSG folder),\n"
    "J/srv/bbs/jam/utils (a JAM base), H005/srv/bbs/msgbase/ (Hudson board 5: three digits,\n"
    "001 to 200), S and E for Squish and Ezycom.\n"
    "Texts are shown in the locale's character set and what is typed (names, subject, the text\n"
    "of a post) is stored in code page 437: with a UTF-8 locale both are converted, and a\n"
    "character code page 437 lacks is stored as '?' (post says how many); with any other locale\n"
    "(LC_ALL=C) the bytes pass as they are. --json is always UTF-8.\n"
    "Environment: DOS_DRIVE_X maps the DOS drive X: of area texts to a folder\n"
    "(DOS_DRIVE_C=/srv/bbs); LC_ALL, LC_CTYPE, LANG name the locale.\n"
    "Exit status: 0; 1 for an area that is not there or does not open, a message number it does\n"
    "not hold, a post not stored as given; 2 for a usage error; otherwise the message base's\n"
    "result code.\n";

int Run(int argc, char** argv) {
  // --help and --version count only as the sole argument. Next to other words they go through
  // ParseCommandLine like any other option.
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << version::VersionLine("msgtool") << "\n";
    return 0;
  }
  msgtool::CommandLine line;
  std::string error;
  // The names, without dashes, of the options that are followed by a value. --json takes none and
  // is not listed. One set serves all commands, so this step does not tell whether an option suits
  // the command given; a new option with a value has to be added here and to kUsage.
  const std::set<std::string> valueOptions = {
      "kind", "from", "to", "subject", "orig", "dest", "date", "time", "attr", "reply-to", "zone",
      "user", "max"};
  if (!msgtool::ParseCommandLine(argc, argv, valueOptions, line, error)) {
    std::cerr << "msgtool: " << error << "\n" << kUsage;
    return msgtool::kUsageError;
  }
  const fido::TerminalCharset terminal = fido::TerminalCharset::FromLocale();
  // With no words the command is the empty string, since words[0] must not be read from an empty
  // list. It matches none of the names below and ends as "no command".
  const std::string command = line.words.empty() ? "" : line.words[0];
  if (command == "list") return msgtool::ListCommand(line, terminal);
  if (command == "read") return msgtool::ReadCommand(line, terminal);
  if (command == "post") return msgtool::PostCommand(line, terminal);
  // Delete takes no terminal, unlike the other commands.
  if (command == "delete") return msgtool::DeleteCommand(line);
  if (command == "find") return msgtool::FindCommand(line, terminal);
  if (command == "lastread") return msgtool::LastReadCommand(line, terminal);
  // Reached only when no command matched: "show" gives "msgtool: unknown command show", then the
  // usage text, and status 2.
  std::cerr << "msgtool: " << (command.empty() ? "no command" : "unknown command " + command)
            << "\n"
            << kUsage;
  return msgtool::kUsageError;
}

}  // namespace

int main(int argc, char** argv) { return dos::RunProgram("msgtool", Run, argc, argv); }
