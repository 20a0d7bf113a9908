// msgtool: a command-line front to the message base library, for sysops and for tests.
#include <iostream>
#include <string>

#include "dos/main_guard.h"
#include "tools/msgtool/commands.h"
#include "tools/msgtool/options.h"
#include "version/version.h"

namespace {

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
    "KEY: the user's record number, or the user number (0 to 4294967295) in JAM, where --user\n"
    "also names the user: the record is found and written by the name's CRC too.\n"
    "Every command takes --zone N: the zone of *.MSG netmail addresses without an INTL line\n"
    "(intra-zone netmail: give the system's own zone); 1 when it is not given.\n"
    "AREAID: F, J, H, S or E followed by the area text: F/srv/bbs/netmail/ (a *.MSG folder),\n"
    "J/srv/bbs/jam/utils (a JAM base), H005/srv/bbs/msgbase/ (Hudson board 5), S and E for\n"
    "Squish and Ezycom.\n"
    "Environment: DOS_DRIVE_X maps the DOS drive X: of area texts to a folder\n"
    "(DOS_DRIVE_C=/srv/bbs).\n";

int Run(int argc, char** argv) {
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
  const std::set<std::string> valueOptions = {
      "kind", "from", "to", "subject", "orig", "dest", "date", "time", "attr", "reply-to", "zone",
      "user", "max"};
  if (!msgtool::ParseCommandLine(argc, argv, valueOptions, line, error)) {
    std::cerr << "msgtool: " << error << "\n" << kUsage;
    return 1;
  }
  const std::string command = line.words.empty() ? "" : line.words[0];
  if (command == "list") return msgtool::ListCommand(line);
  if (command == "read") return msgtool::ReadCommand(line);
  if (command == "post") return msgtool::PostCommand(line);
  if (command == "delete") return msgtool::DeleteCommand(line);
  if (command == "find") return msgtool::FindCommand(line);
  if (command == "lastread") return msgtool::LastReadCommand(line);
  std::cerr << kUsage;
  return 1;
}

}  // namespace

int main(int argc, char** argv) { return dos::RunProgram("msgtool", Run, argc, argv); }
