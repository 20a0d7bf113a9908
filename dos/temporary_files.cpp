#include "dos/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <random>
#include <vector>

#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/path.h"

namespace dos {

long CurrentProcessId() { return static_cast<long>(getpid()); }

// A process that exists, even one of another user (EPERM), may still be writing its file.
bool ProcessRuns(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

namespace {

constexpr const char kPrefix[] = "~PE";
constexpr const char kExtension[] = ".TMP";
constexpr size_t kRandomLength = 6;
constexpr const char kMask[] = "~PE*.TMP";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapitalOrDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); }

// Capitals and digits, so no other case of the name can be told apart on DOS.
std::string RandomText() {
  static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
  std::string text;
  for (size_t i = 0; i < kRandomLength; ++i) text += kChars[pick(generator)];
  return text;
}

// Deletes a file, or a folder with everything in it. A link to a folder is searched as the
// folder it leads to, so a folder's entry is first unlinked: a link goes by itself, and only a
// real folder, which unlink refuses, is emptied.
Status RemoveEntry(const std::string& path, bool isFolder) {
  if (!isFolder) return Delete(path);
  if (Delete(path).Ok()) return Status();  // a link to a folder
  std::string folder = path;
  AddSeparator(folder);
  std::vector<FindEntry> entries;
  const Status found = FindFiles(folder + "*.*", kAttrHidden | kAttrDirectory, entries);
  if (!found.Ok() && found.Code() != kFileNotFound) return found;
  for (const FindEntry& entry : entries) {
    Status removed = RemoveEntry(folder + entry.name, (entry.attributes & kAttrDirectory) != 0);
    if (!removed.Ok()) return removed;
  }
  return RemoveDir(path);
}

}  // namespace

std::string NewTemporaryName() {
  return kPrefix + std::to_string(CurrentProcessId()) + "-" + RandomText() + kExtension;
}

bool ParseTemporaryName(const std::string& name, long& pid) {
  const size_t prefix = sizeof kPrefix - 1;
  const size_t extension = sizeof kExtension - 1;
  if (name.size() < prefix + 1 + 1 + kRandomLength + extension) return false;
  if (name.compare(0, prefix, kPrefix) != 0) return false;
  if (name.compare(name.size() - extension, extension, kExtension) != 0) return false;
  const size_t dash = name.size() - extension - kRandomLength - 1;
  if (name[dash] != '-') return false;
  for (size_t i = dash + 1; i < dash + 1 + kRandomLength; ++i) {
    if (!IsCapitalOrDigit(name[i])) return false;
  }
  constexpr size_t kMaxDigits = 10;
  if (dash - prefix > kMaxDigits || name[prefix] == '0') return false;
  long value = 0;
  for (size_t i = prefix; i < dash; ++i) {
    if (!IsDigit(name[i])) return false;
    value = value * 10 + (name[i] - '0');
  }
  // No process has an id past the kernel's type; such a name is no temporary of ours.
  if (value > std::numeric_limits<pid_t>::max()) return false;
  pid = value;
  return true;
}

Status MakeTemporaryFolder(const std::string& parent, std::string& path) {
  constexpr int kAttempts = 100;
  std::string folder = parent;
  AddSeparator(folder);
  Status made;
  int attempts = 0;
  do {
    path = folder + NewTemporaryName();
    made = MakeDir(path);
  } while (++attempts < kAttempts && (made.Code() == kAccessDenied || made.Code() == kFileExists));
  return made;
}

Status RemoveLeftoverTemporaries(const std::string& directory, int& removed) {
  removed = 0;
  std::string folder = directory;
  AddSeparator(folder);
  std::vector<FindEntry> entries;
  const Status found = FindFiles(folder + kMask, kAttrDirectory, entries);
  // A folder that does not exist holds none; whoever writes there says what is wrong with it.
  const int code = found.Code();
  if (code == kFileNotFound || code == kPathNotFound || code == kInvalidDrive) return Status();
  if (!found.Ok()) return found;
  for (const FindEntry& entry : entries) {
    long pid = 0;
    if (!ParseTemporaryName(entry.name, pid) || ProcessRuns(pid)) continue;
    Status gone = RemoveEntry(folder + entry.name, (entry.attributes & kAttrDirectory) != 0);
    if (!gone.Ok()) return gone;
    ++removed;
  }
  return Status();
}

}  // namespace dos
