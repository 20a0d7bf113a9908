// DOS paths on a POSIX file system.
//
// Paths stay texts exactly as the system builds them; they become host paths only at the system
// call. "\" and "/" are both separators; "X:" is mapped through DOS_DRIVE_X; each component of an
// existing path is matched without regard to case (an exact match first). Paths are never cut.
#pragma once

#include <cerrno>
#include <string>
#include <utility>

#include "dos/status.h"

namespace dos {

bool IsSeparator(char c);

// True when the text ends in "\" or "/".
bool EndsWithSeparator(const std::string& path);

// True when the text names its place by itself: it begins with a separator or a drive ("C:\IN",
// "C:IN"). Any other non-empty text is relative to some folder; the empty text is neither.
bool IsAnchored(const std::string& path);

// The separator a path text uses: "/" when it holds "/" and no "\", else "\".
char SeparatorOf(const std::string& path);

// Appends the path's own separator (SeparatorOf) unless the text is empty or already ends in one.
void AddSeparator(std::string& path);

// Maps a DOS path to a host path. Existing components resolve case-insensitively; the first
// component that does not exist, and every one after it, keep the case they are given.
// Fails, as operation "resolve" on the DOS path, with kInvalidDrive (15) for an unmapped drive
// (LastDriveHint() names the variable), or kPathNotFound when a drive's mapping is empty, the
// text is empty or it holds a NUL.
Status HostPath(const std::string& dosPath, std::string& hostPath);

// HostPath's answer, found the way that suits a name that is probably new (one to create, or one
// whose exact spelling an operation just found missing): the folder's index answers for the exact
// name too, which spares looking that up first. A new name keeps its case unless a name that
// differs only in case exists, in which case that name is used.
Status HostPathForCreate(const std::string& dosPath, std::string& hostPath);

// The host path of the text as it is spelt (the drive mapped, no component matched), with
// HostPath's errors. Most names the system builds are exact, so operations try this first
// (CallExactFirst) and resolve the name only when the system call finds nothing there.
Status ExactHostPath(const std::string& dosPath, std::string& hostPath);

// Runs `call` (a system call on a host path, answering 0 or an errno) on `hostPath`, the exact
// spelling of `dosPath`. When that finds nothing (ENOENT, ENOTDIR) and the name resolves to
// another spelling, `call` runs once more on that. `hostPath` ends as the name last tried; the
// answer is the last call's.
template <typename Call>
int CallExactFirst(const std::string& dosPath, std::string& hostPath, Call call) {
  const int err = call(hostPath);
  if (err != ENOENT && err != ENOTDIR) return err;
  std::string resolved;
  if (!HostPathForCreate(dosPath, resolved).Ok() || resolved == hostPath) return err;
  hostPath = std::move(resolved);
  return call(hostPath);
}

// The directory part of a path: everything up to and including its last separator or drive colon
// ("" if none).
std::string DirectoryPart(const std::string& path);

// The name part of a path: everything after its last separator or drive colon.
std::string NamePart(const std::string& path);

}  // namespace dos
