#include "dos/path.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "dos/ascii_case.h"
#include "dos/case_variant.h"
#include "dos/errors.h"
#include "dos/os_calls.h"

namespace dos {

namespace {

// Per thread, as errno is: workers of one program resolve paths at the same time.
thread_local std::string lastDriveHint;

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool NameExists(const std::string& hostPath) {
  struct stat st;
  return Os().lstat(hostPath.c_str(), &st) == 0;
}

void AppendComponent(std::string& host, const std::string& name) {
  if (!host.empty() && host.back() != '/') host += '/';
  host += name;
}

struct SplitPath {
  std::string root;  // "" (relative to the current directory), "/" or a drive's mapping
  std::vector<std::string> components;
  bool trailingSeparator = false;
};

int Split(const std::string& dosPath, SplitPath& split) {
  lastDriveHint.clear();
  // A NUL would end the name at the system call, which would then name another file.
  if (dosPath.empty() || dosPath.find('\0') != std::string::npos) return kPathNotFound;
  size_t pos = 0;
  if (HasDrive(dosPath)) {
    char drive = UpperAscii(dosPath[0]);
    std::string variable = std::string("DOS_DRIVE_") + drive;
    const char* mapping = std::getenv(variable.c_str());
    if (mapping == nullptr) {
      lastDriveHint = std::string("map drive ") + drive + ": with " + variable;
      return kInvalidDrive;
    }
    if (*mapping == '\0') return kPathNotFound;
    split.root = mapping;
    pos = 2;  // "C:NAME" has no current directory per drive here: it starts at the mapping
  } else if (IsSeparator(dosPath[0])) {
    split.root = "/";
  }
  while (pos < dosPath.size()) {
    size_t end = pos;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    if (end > pos) split.components.push_back(dosPath.substr(pos, end - pos));
    pos = end + 1;
  }
  split.trailingSeparator = EndsWithSeparator(dosPath) && !split.components.empty();
  return kOk;
}

std::string Join(const SplitPath& split, size_t count) {
  std::string host = split.root;
  for (size_t i = 0; i < count; ++i) AppendComponent(host, split.components[i]);
  return host;
}

// The resolved path as the caller gets it: "." for the current directory, and the text's
// trailing separator kept, so that a directory text remains one.
int Finish(const SplitPath& split, std::string resolved, std::string& hostPath) {
  if (resolved.empty()) resolved = ".";
  if (split.trailingSeparator && resolved.back() != '/') resolved += '/';
  hostPath = std::move(resolved);
  return kOk;
}

// Resolves a path from its folder, which answers for the exact name as well: most names that
// are not exact are new names in an existing folder, whose index answers by the folder's path
// alone once it knows it (else one stat finds the index). Else each component is looked up in
// turn.
int ResolveByFolder(const SplitPath& split, std::string& hostPath) {
  const std::string* last = split.components.empty() ? nullptr : &split.components.back();
  std::string parent = Join(split, split.components.size() - (last != nullptr ? 1 : 0));
  struct stat parentStat;
  std::string variant;
  const bool lastIsName = last != nullptr && *last != "." && *last != "..";
  if (lastIsName && FindCaseVariantIndexed(parent, *last, variant)) {
    AppendComponent(parent, variant.empty() ? *last : variant);
    return Finish(split, parent, hostPath);
  }
  if (lastIsName && Os().stat(parent.empty() ? "." : parent.c_str(), &parentStat) == 0 &&
      S_ISDIR(parentStat.st_mode)) {
    variant = FindCaseVariant(parent, *last, &parentStat);
    AppendComponent(parent, variant.empty() ? *last : variant);
    return Finish(split, parent, hostPath);
  }
  std::string resolved = split.root;
  bool parentExists = true;
  for (const std::string& name : split.components) {
    std::string exact = resolved;
    AppendComponent(exact, name);
    if (parentExists && name != "." && name != ".." && !NameExists(exact)) {
      std::string variant = FindCaseVariant(resolved, name);
      if (variant.empty()) {
        parentExists = false;
      } else {
        AppendComponent(resolved, variant);
        continue;
      }
    }
    resolved = exact;
  }
  return Finish(split, resolved, hostPath);
}

}  // namespace

const std::string& LastDriveHint() { return lastDriveHint; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && IsSeparator(path.back());
}

bool IsAnchored(const std::string& path) {
  return !path.empty() && (IsSeparator(path[0]) || (path.size() >= 2 && path[1] == ':'));
}

char SeparatorOf(const std::string& path) {
  return path.find('/') != std::string::npos && path.find('\\') == std::string::npos ? '/' : '\\';
}

void AddSeparator(std::string& path) {
  if (!path.empty() && !EndsWithSeparator(path)) path += SeparatorOf(path);
}

Status ExactHostPath(const std::string& dosPath, std::string& hostPath) {
  SplitPath split;
  int code = Split(dosPath, split);
  if (code == kOk) code = Finish(split, Join(split, split.components.size()), hostPath);
  return StatusOf(code, "resolve", dosPath);
}

Status HostPath(const std::string& dosPath, std::string& hostPath) {
  SplitPath split;
  int code = Split(dosPath, split);
  if (code == kOk) {
    // Most names the system builds are exact: one lstat settles them.
    const std::string exact = Join(split, split.components.size());
    code = NameExists(exact.empty() ? "." : exact) ? Finish(split, exact, hostPath)
                                                   : ResolveByFolder(split, hostPath);
  }
  return StatusOf(code, "resolve", dosPath);
}

Status HostPathForCreate(const std::string& dosPath, std::string& hostPath) {
  SplitPath split;
  int code = Split(dosPath, split);
  if (code == kOk) code = ResolveByFolder(split, hostPath);
  return StatusOf(code, "resolve", dosPath);
}

std::string DirectoryPart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return path.substr(0, i);
  }
  return HasDrive(path) ? path.substr(0, 2) : "";
}

std::string NamePart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return path.substr(i);
  }
  return HasDrive(path) ? path.substr(2) : path;
}

}  // namespace dos
