// pelk-setup: makes a working system from nothing in a folder: RA's files, the folders, and a
// commented PELK.CFG with one sample link and echo.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/main_guard.h"
#include "tools/pelk_setup/make_skeleton.h"
#include "tools/pelk_setup/skeleton.h"
#include "version/version.h"

namespace {

constexpr int kExitUsage = 2;
// Covers refusals that come before anything is made. A file operation that fails is thrown instead
// and never reaches a return in Run.
constexpr int kExitNotMade = 1;

constexpr const char* kUsage =
    "Usage: pelk-setup DIR [--address ZONE:NET/NODE[.POINT]] | --help | --version\n"
    "Makes a working system in DIR (made when missing): DIR/ra/ with CONFIG.RA, MESSAGES.RA and\n"
    "FILES.RA (message area 1 for pelk's report, file area 1 for the sample echo) and the file\n"
    "database folders, DIR/inbound/, DIR/outbound/, DIR/netmail/, and a commented DIR/PELK.CFG\n"
    "with one sample link and one sample echo. Without --address the system gets the sample\n"
    "address 2:280/9999. No file is ever written over: when one of the files exists, nothing is\n"
    "made. Then it prints how to run pelk and mirt there.\n"
    "Exit status: 0 when the system was made, 1 when it was not (the line says why), 2 for a\n"
    "usage error, otherwise the DOS error number of the file operation that failed.\n";

// What ParseArguments hands to Run: dir as typed, and the address still unchecked. An absent
// address is what makes the system a sample one.
struct Arguments {
  std::string dir;
  std::optional<std::string> address;
};

int UsageError(const std::string& what) {
  std::fprintf(stderr, "pelk-setup: %s (try pelk-setup --help)\n", what.c_str());
  return kExitUsage;
}

// False with `error` set when the words are not DIR and an optional --address.
bool ParseArguments(const std::vector<std::string>& words, Arguments& args, std::string& error) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--address") {
      if (i + 1 == words.size()) {
        error = "--address needs ZONE:NET/NODE[.POINT]";
        return false;
      }
      // Takes the next word whatever it looks like, so "--address --x" leaves "--x" for
      // ParseOwnAddress to refuse. A second --address replaces the first.
      args.address = words[++i];
    } else if (words[i].starts_with("--")) {
      error = "unknown option " + words[i];
      return false;
    } else {
      positional.push_back(words[i]);
    }
  }
  // Counted only after the loop, because --address may stand before or after DIR. A word with a
  // single dash counts as a folder name.
  if (positional.size() != 1 || positional[0].empty()) {
    error = "expected one folder DIR";
    return false;
  }
  args.dir = positional[0];
  return true;
}

// Only the whole form: a system's own address with a part left out would be another system's.
bool ParseOwnAddress(const std::string& text, fido::FidoAddress& address) {
  // The match must cover the whole text, so a leading blank, "2:280" and "2:280/5@fidonet" all
  // fail here.
  static const std::regex kForm("[0-9]{1,5}:[0-9]{1,5}/[0-9]{1,5}(\\.[0-9]{1,5})?");
  // Five digits still let 2:280/40000 through the form, so the range is left to ParseAddr. Zone 0
  // fits the form as well and needs its own test.
  return std::regex_match(text, kForm) && fido::ParseAddr(text, address) && address.zone != 0;
}

// DIR as an absolute folder ending in "/", "." and ".." taken out.
std::string RootFolder(const std::string& dir) {
  std::string anchored;
  dos::ThrowIfError(dos::AnchoredPath(dir, anchored));
  // The added "/" makes the last part a folder, and normalizing folds doubled separators:
  // "/srv/x/../bbs" becomes "/srv/bbs/". This works on the text alone, so a symbolic link before
  // ".." is not followed.
  return std::filesystem::path(anchored + "/").lexically_normal().string();
}

// A word the shell takes as it stands.
std::string ShellWord(const std::string& text) {
  if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                             "/._-+,:@%=") == std::string::npos) {
    return text;
  }
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void PrintMade(const pelk_setup::Skeleton& skeleton) {
  const pelk_setup::SkeletonLayout& at = skeleton.layout;
  std::printf("Made a system in %s: PELK.CFG, ra/ (RA's files), inbound/, outbound/, netmail/.\n",
              at.root.c_str());
  if (skeleton.sampleAddress) {
    std::printf("%s is a sample address: put this system's own on the !ADDRESS line of %s.\n",
                pelk_setup::kSampleAddress, at.configFile.c_str());
  }
  // Layout folders end in "/", and the printed commands name them without it: "/srv/bbs/ra/" is
  // shown as "/srv/bbs/ra". The tests compare these commands word for word and also run them.
  const std::string root = at.root.substr(0, at.root.size() - 1);
  const std::string ra = at.raDir.substr(0, at.raDir.size() - 1);
  std::printf("Run pelk and mirt there (after each mail exchange):\n");
  // RA is set for this one pelk command only, and "&&" keeps pelk from starting when the folder
  // cannot be entered.
  std::printf("  cd %s && RA=%s pelk\n", ShellWord(root).c_str(), ShellWord(ra).c_str());
  std::printf("  cd %s && mirt\n", ShellWord(root).c_str());
}

int Run(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  // Answered only as the sole word. Next to a DIR, --help and --version reach ParseArguments and
  // are refused as unknown options.
  if (words.size() == 1 && words[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (words.size() == 1 && words[0] == "--version") {
    std::puts(version::VersionLine("pelk-setup").c_str());
    return 0;
  }
  Arguments args;
  std::string error;
  if (!ParseArguments(words, args, error)) return UsageError(error);
  fido::FidoAddress address;
  // Checked before DIR is looked at, so a bad address ends as a usage error with nothing made.
  if (args.address && !ParseOwnAddress(*args.address, address)) {
    return UsageError("--address " + *args.address +
                      " is no address of the form ZONE:NET/NODE[.POINT], such as 2:280/1");
  }
  if (!args.address) fido::ParseAddr(pelk_setup::kSampleAddress, address);

  const std::string root = RootFolder(args.dir);
  // Tests the anchored path, not the word typed: with a relative DIR, a blank in the current
  // folder's path counts too. The message still shows DIR as the user gave it.
  if (root.front() != '/' || root.find_first_of(" \t\\") != std::string::npos) {
    std::fprintf(stderr,
                 "pelk-setup: %s cannot hold a system: PELK.CFG and RA's files name folders "
                 "without blanks, backslashes or drive letters\n",
                 args.dir.c_str());
    return kExitNotMade;
  }
  const pelk_setup::Skeleton skeleton =
      pelk_setup::PlanSkeleton(root, address, !args.address.has_value());
  // Has to come before MakeSkeleton, which does not look for obstacles itself and would stop
  // halfway, with some folders already made.
  if (const std::string obstacle = pelk_setup::SkeletonObstacle(skeleton); !obstacle.empty()) {
    std::fprintf(stderr, "pelk-setup: %s\n", obstacle.c_str());
    return kExitNotMade;
  }
  pelk_setup::MakeSkeleton(skeleton);
  PrintMade(skeleton);
  return 0;
}

}  // namespace

// Run catches nothing, so what ThrowIfError throws in RootFolder or MakeSkeleton passes through to
// RunProgram.
int main(int argc, char** argv) { return dos::RunProgram("pelk-setup", Run, argc, argv); }
