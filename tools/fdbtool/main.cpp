// fdbtool: shows and checks the file database of a RemoteAccess file area.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dos/main_guard.h"
#include "fidoutil/number_text.h"
#include "fidoutil/terminal_charset.h"
#include "ra/file_base_area.h"
#include "ra/file_base_check.h"
#include "tools/fdbtool/fdb_listing.h"
#include "version/version.h"

namespace {

constexpr const char* kUsage =
    "Usage: fdbtool list FDBDIR AREA [--json]\n"
    "       fdbtool check FDBDIR AREA [--files DIR]\n"
    "FDBDIR is the file database folder of CONFIG.RA (the one holding IDX, HDR and TXT), AREA\n"
    "the file area's number (1-65535). list shows each file's name, size, date, CRC-32 and\n"
    "description; check reports header and index files that are not whole records, description\n"
    "pointers that lead outside the text file or to a description without its end, index\n"
    "records that disagree with their header record and, with --files naming the area's folder,\n"
    "sizes that differ from the files there.\n"
    "list --json writes one JSON object a line for each file, with the date as the listing shows\n"
    "it and in ISO 8601. Names and descriptions are shown in the locale's character set (UTF-8\n"
    "when it is; code page 437 as stored otherwise).\n"
    "Paths may be DOS paths: a drive X: is mapped through the environment variable DOS_DRIVE_X.\n"
    "Exit status: 0; 1 when check found problems; 2 for a usage error; otherwise the DOS error\n"
    "number of the file operation that failed (2 or 3: the area has no database files yet).\n";

// The exit status of a command line that makes no command, the same in every program.
constexpr int kUsageError = 2;

// What ParseArguments makes of the command line. Area 0 means not yet set, since ParseArea refuses
// it; without filesDir, check compares no sizes.
struct Arguments {
  std::string command;
  std::string fileBaseDir;
  uint16_t area = 0;
  bool json = false;
  std::optional<std::string> filesDir;
};

// from_chars stops at the first character that is no digit, so the whole text counts only if it
// stopped at the end: "12x" stops at the x and fails. Empty text and a minus sign give an error,
// and 65536 parses but is out of range. On failure `area` is left as it was.
bool ParseArea(const std::string& text, uint16_t& area) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  auto [next, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || next != end || value == 0 || value > 65535) return false;
  area = static_cast<uint16_t>(value);
  return true;
}

// False with `error` set when the words do not make a command.
bool ParseArguments(const std::vector<std::string>& words, Arguments& args, std::string& error) {
  // Words that are no options are gathered here and judged after the loop, so options may stand
  // before, between or after them.
  std::vector<std::string> positional;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--json") {
      args.json = true;
    } else if (words[i] == "--files") {
      if (i + 1 == words.size()) {
        error = "--files needs the area's folder";
        return false;
      }
      // Takes the next word whatever it looks like, even one that begins with "--", and steps over
      // it so that it is not read again. If --files is repeated, the last folder counts.
      args.filesDir = words[++i];
    } else if (words[i].starts_with("--")) {
      error = "unknown option " + words[i];
      return false;
    } else {
      positional.push_back(words[i]);
    }
  }
  if (positional.size() != 3 || (positional[0] != "list" && positional[0] != "check")) {
    error = "expected list or check, FDBDIR and AREA";
    return false;
  }
  args.command = positional[0];
  args.fileBaseDir = positional[1];
  if (!ParseArea(positional[2], args.area)) {
    error = "AREA must be a number from 1 to 65535, not " + positional[2];
    return false;
  }
  // Which option fits which command can be tested only now, as an option may come ahead of the
  // command word.
  if (args.json && args.command != "list") {
    error = "--json belongs to list";
    return false;
  }
  if (args.filesDir && args.command != "check") {
    error = "--files belongs to check";
    return false;
  }
  return true;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  // Recognised only as the sole word; "list --help" reaches ParseArguments and is an unknown
  // option there.
  if (words.size() == 1 && words[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (words.size() == 1 && words[0] == "--version") {
    std::puts(version::VersionLine("fdbtool").c_str());
    return 0;
  }
  Arguments args;
  std::string error;
  if (!ParseArguments(words, args, error)) {
    std::fprintf(stderr, "fdbtool: %s\n%s", error.c_str(), kUsage);
    return kUsageError;
  }
  // No result is tested here: when the area's files are missing, the program ends with the DOS
  // error number before either command prints anything.
  const ra::FdbArea area = ra::ReadFdbArea(args.fileBaseDir, args.area);
  if (args.command == "list") {
    // Only the table goes through the locale's character set; the JSON is UTF-8 already, and
    // converting it again would garble it.
    const std::string listing =
        args.json ? fdbtool::ListingJson(area)
                  : fido::TerminalCharset::FromLocale().Shown(fdbtool::ListingText(area));
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    return 0;
  }
  // Problems are an ordinary result, not an error: they go to standard output, one a line,
  // followed by the summary.
  const std::vector<std::string> problems = ra::CheckFdbArea(area, args.filesDir);
  for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
  const std::string summary =
      fido::Counted(static_cast<int64_t>(area.records.size()), "file") + ", " +
      fido::Counted(static_cast<int64_t>(problems.size()), "problem");
  std::printf("%s\n", summary.c_str());
  // Lets a script tell a sound area (0) from one with problems (1) without reading the text.
  return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return dos::RunProgram("fdbtool", Run, argc, argv); }
