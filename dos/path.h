// DOS paths on a POSIX file system.
//
// Paths stay texts exactly as the system builds them; they become host paths only at the system
// call. "\" and "/" are both separators; "X:" is mapped through DOS_DRIVE_X; each component of an
// existing path is matched without regard to case (an exact match first). Paths are never cut.
#pragma once

#include <string>

namespace dos {

bool IsSeparator(char c);

// True when the text ends in "\" or "/".
bool EndsWithSeparator(const std::string& path);

// The separator a path text uses: "/" when it holds "/" and no "\", else "\".
char SeparatorOf(const std::string& path);

// Appends the path's own separator (SeparatorOf) unless the text is empty or already ends in one.
void AddSeparator(std::string& path);

// Maps a DOS path to a host path. Existing components resolve case-insensitively; the first
// component that does not exist, and every one after it, keep the case they are given.
// Returns 0, kInvalidDrive (15) for an unmapped drive (LastDriveHint() names the variable),
// or kPathNotFound when a drive's mapping is empty, the text is empty or it holds a NUL.
int HostPath(const std::string& dosPath, std::string& hostPath);

// As HostPath, but for creating: the last component keeps its case unless a name that differs
// only in case exists, in which case that name is used.
int HostPathForCreate(const std::string& dosPath, std::string& hostPath);

// The directory part of a path: everything up to and including its last separator or drive colon
// ("" if none).
std::string DirectoryPart(const std::string& path);

// The name part of a path: everything after its last separator or drive colon.
std::string NamePart(const std::string& path);

}  // namespace dos
