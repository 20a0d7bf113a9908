/*
 * Starts a child program and boils the outcome down to one 16-bit word. RunSwapped works in a
 * fixed order: it finds the command processor and the program, puts the processor in front for a
 * batch file, takes out the redirections, tries their files, and only then spawns. FindProgram
 * relies on CheckPath for the path's form and on TryExtensions for a missing extension. Lookup
 * results travel as ints, negative for an error and 0 for not found, until RunSwapped turns them
 * into status words.
 */
#include "pelk/run_swapped.h"

#include <algorithm>
#include <cstdlib>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/text.h"

namespace pelk {
namespace {

// Where COMSPEC's program name ends. "/" is a folder separator here, not a switch character.
constexpr const char* kDelimiters = ";,=+\"[]|<> \t";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Runs of blanks give no empty words. After the last word `end` is npos, and a search from there
// finds nothing, which ends the loop.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while ((pos = text.find_first_not_of(" \t", pos)) != std::string::npos) {
    const size_t end = text.find_first_of(" \t", pos);
    words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

bool HasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// The kind a found name has: ".BAT" runs through the command processor.
int KindOfName(const std::string& name) {
  return fido::UpperText(dos::NamePart(name)).ends_with(".BAT") ? kBatchFile : kProgram;
}

// FindProgram's step for one candidate path.
int FindAt(std::string& name) {
  const PathCheck check = CheckPath(name);
  if (check.error != 0) return check.error;
  // A name with an extension is taken as it stands or not at all: "tool.exe" is never tried as
  // "tool.exe.COM".
  if (check.hasExtension) return check.foundFile ? KindOfName(name) : kNotFound;
  return TryExtensions(name);
}

// A redirection operator at the start of an argument: the handle and whether it appends.
struct Operator {
  int handle = -1;  // 0 input, 1 output, 2 error
  bool append = false;
  size_t length = 0;
};

// ">>log" gives handle 1, append and length 2; ">&>log" gives handle 2, append and length 3.
// Handle -1 marks an ordinary argument.
Operator OperatorOf(const std::string& arg) {
  Operator op;
  if (arg.starts_with("<")) return {0, false, 1};
  if (!arg.starts_with(">")) return op;
  op.handle = 1;
  op.length = 1;
  if (arg.size() > 1 && arg[1] == '&') {
    op.handle = 2;
    op.length = 2;
  }
  if (arg.size() > op.length && arg[op.length] == '>') {
    op.append = true;
    ++op.length;
  }
  return op;
}

// Opens each redirection file as the child will, so that a file that cannot be opened gives its
// own status word rather than a failed start.
int OpenRedirections(const dos::Redirections& r) {
  dos::File file;
  if (!r.input.empty()) {
    if (int code = file.Open(r.input, dos::Access::kRead).Code()) return code;
    (void)file.Close();
  }
  for (const std::string* output : {&r.output, &r.error}) {
    if (output->empty()) continue;
    if (int code = file.OpenAppend(*output).Code()) return code;
    (void)file.Close();
  }
  return dos::kOk;
}

}  // namespace

CommandProcessor FindCommandProcessor() {
  CommandProcessor processor;
  const std::string value = Environment("COMSPEC");
  const size_t start = value.find_first_not_of(" \t");
  const std::string comspec = start == std::string::npos ? "" : value.substr(start);
  if (!comspec.empty()) {
    const size_t split = comspec.find_first_of(kDelimiters);
    std::string path = comspec.substr(0, split);
    if (!path.empty() && FindProgram(path, false) != kNotFound) {
      processor.found = true;
      processor.path = path;
      // The rest starts at the delimiter itself: "/bin/sh -x" gives "-x", but "/bin/sh;a b" gives
      // ";a" and "b".
      if (split != std::string::npos) processor.arguments = SplitAtBlanks(comspec.substr(split));
      return processor;
    }
  }
  std::string fallback = "COMMAND.COM";
  if (FindProgram(fallback, false) != kNotFound) {
    processor.found = true;
    processor.path = fallback;
  }
  return processor;
}

PathCheck CheckPath(const std::string& rawPath) {
  PathCheck check;
  const std::string path = fido::StripLeading(rawPath, ' ');
  if (HasDrive(path)) {
    const char letter = fido::UpperChar(path[0]);
    std::string host;
    // Only the drive's root is mapped, "Q:\" for "Q:\prog", so that a bad drive is told apart from
    // a missing folder.
    if (letter < 'A' || letter > 'Z' || !dos::HostPath(path.substr(0, 2) + "\\", host).Ok()) {
      check.error = -4;
      return check;
    }
  }
  const std::string directory = dos::DirectoryPart(path);
  check.hasDirectory = !directory.empty();
  std::string current;
  if (!dos::IsSeparator(path.empty() ? ' ' : path[0]) && !dos::CurrentDir(current).Ok()) {
    check.error = -1;
    return check;
  }
  if (check.hasDirectory && !dos::IsDirectory(directory)) {
    check.error = -2;
    return check;
  }
  const std::string name = dos::NamePart(path);
  check.hasName = !name.empty();
  // The search starts at the second character, so ".profile" has no extension while "a.b" has one.
  check.hasExtension = name.find('.', 1) != std::string::npos;
  check.wildcards = name.find_first_of("*?") != std::string::npos;
  check.foundFile = check.hasName && dos::Exists(path) && !dos::IsDirectory(path);
  return check;
}

int TryExtensions(std::string& name) {
  // The bare name comes first, so a file "tool" wins over "tool.EXE" beside it; a folder called
  // "tool" does not.
  for (const char* extension : {"", ".COM", ".EXE", ".BAT"}) {
    const std::string candidate = name + extension;
    if (dos::Exists(candidate) && !dos::IsDirectory(candidate)) {
      name = candidate;
      return KindOfName(candidate);
    }
  }
  return kNotFound;
}

int FindProgram(std::string& name, bool haveCommandProcessor) {
  if (name.empty()) return haveCommandProcessor ? kCommandProcessor : -7;
  const PathCheck check = CheckPath(name);
  if (check.error != 0) return check.error;
  if (!check.hasName || check.wildcards) return -3;
  // A bare name is looked for along PATH only: a program in the current folder (the inbound,
  // where links put their files) must not stand in for an archiver.
  std::string found = name;
  int kind = check.hasDirectory ? FindAt(found) : kNotFound;
  if (!check.hasDirectory) {
    const std::string path = Environment("PATH");
    size_t start = 0;
    // With PATH "/a::/b" the entries are "/a", an empty one and "/b". The empty one, which shells
    // take for the current folder, is skipped. After the last entry `start` lies past the end,
    // which stops the loop.
    while (kind == kNotFound && start < path.size()) {
      const size_t end = std::min(path.find(':', start), path.size());
      std::string directory = path.substr(start, end - start);
      start = end + 1;
      if (directory.empty()) continue;
      if (!dos::EndsWithSeparator(directory)) directory += '/';
      found = directory + name;
      // A PATH entry that names no folder is passed over.
      kind = std::max(FindAt(found), kNotFound);
    }
  }
  // On failure the caller's name stays as it was given, not as the last candidate tried.
  if (kind > kNotFound) name = found;
  return kind;
}

bool ParseRedirections(std::vector<std::string>& args, dos::Redirections& r) {
  std::vector<std::string> kept;
  bool seen[3] = {false, false, false};
  for (size_t i = 0; i < args.size(); ++i) {
    const Operator op = OperatorOf(args[i]);
    if (op.handle < 0) {
      kept.push_back(args[i]);
      continue;
    }
    std::string name = fido::StripLeading(args[i].substr(op.length), ' ');
    // With nothing after the operator the next argument is used up as the name, even if it looks
    // like an operator itself.
    if (name.empty() && i + 1 < args.size()) name = args[++i];
    // The name ends at the first delimiter, so for ">" followed by ">x" nothing is left and the
    // parse fails.
    name = name.substr(0, name.find_first_of(kDelimiters));
    if (name.empty() || seen[op.handle]) return false;
    seen[op.handle] = true;
    if (op.handle == 0) {
      r.input = name;
    } else if (op.handle == 1) {
      r.output = name;
      r.appendOutput = op.append;
    } else {
      r.error = name;
      r.appendError = op.append;
    }
  }
  // Reached only on success: a failed parse leaves `args` whole, though `r` may already hold the
  // names read before it.
  args = kept;
  return true;
}

std::string NameArgument(const std::string& name) {
  if (name.starts_with("-") || name.starts_with("<") || name.starts_with(">")) return "./" + name;
  return name;
}

uint16_t RunSwapped(const std::string& program, std::vector<std::string> args,
                    const std::string& workingDir) {
  const CommandProcessor processor = FindCommandProcessor();
  std::string path = program;
  const int kind = FindProgram(path, processor.found);
  // The negative codes are the offsets of the status words: -2 gives 0x0202 and -7 gives 0x0207.
  if (kind < 0) return static_cast<uint16_t>(kProgramNotFound + -kind);
  if (kind == kNotFound) return kProgramNotFound;
  if (kind == kBatchFile || kind == kCommandProcessor) {
    if (!processor.found) return kNoCommandProcessor;
    // The order is the fixed arguments, "/c", the batch file, then the caller's arguments. An
    // empty program name gets no "/c".
    std::vector<std::string> full = processor.arguments;
    if (kind == kBatchFile) {
      full.push_back("/c");
      full.push_back(path);
    }
    full.insert(full.end(), args.begin(), args.end());
    args = std::move(full);
    path = processor.path;
  }

  dos::Redirections redirections;
  // Parsed after the command processor's arguments are joined in, so an operator among those is
  // taken out too.
  if (!ParseRedirections(args, redirections)) return kRedirectionFailed;
  if (int code = OpenRedirections(redirections)) {
    return static_cast<uint16_t>(kRedirectionFailed | (code & 0xFF));
  }
  int exitStatus = 0;
  if (int code = dos::Spawn(path, args, redirections, workingDir, exitStatus).Code()) {
    return static_cast<uint16_t>(kStartFailed | (code & 0xFF));
  }
  // Keeping the high byte 0 is what tells a child that ran from the failures above: 300 comes back
  // as 44, not as 0x012C.
  return static_cast<uint16_t>(exitStatus & 0xFF);
}

}  // namespace pelk
