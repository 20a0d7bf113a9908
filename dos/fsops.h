// Operations on names: directories, rename, delete, attributes, existence.
#pragma once

#include <cstdint>
#include <string>

#include "dos/status.h"

namespace dos {

// Each call answers a Status naming its operation (given beside it) and the DOS path it was given.

// "make folder": kAccessDenied (5) when it exists, kPathNotFound (3) when its parent is missing.
Status MakeDir(const std::string& path);
Status RemoveDir(const std::string& path);  // "remove folder"
// Changes the process's current directory ("change folder"). The programs never call it once
// they run: their threads and children would see the folder change under them (Spawn takes a
// working folder).
Status ChangeDir(const std::string& path);
// Whether the path names a folder, with the error changing into it would give (3 when it is
// missing or a file, 15 for an unmapped drive, ...), as operation "find folder"; the current
// folder stays.
Status CheckDir(const std::string& path);
// The current directory as a host path ending in "/" ("get current directory" on ".").
Status CurrentDir(std::string& path);
// The path as a text that means the same whatever the current directory later is: one that
// starts with a separator or a drive letter, and the empty text, stay as they are; any other gets
// the current directory in front. Programs anchor the paths they are given once, at start-up, so
// that no later code, thread or child depends on the folder they were started in.
Status AnchoredPath(const std::string& path, std::string& anchored);

// Renames a file; a destination that exists is kAccessDenied (5), as on DOS, and is never replaced.
// Operation "rename" on the source, as for Replace.
Status Rename(const std::string& from, const std::string& to);
// Renames over an existing destination in one step (the atomic replace a rewrite needs).
Status Replace(const std::string& from, const std::string& to);
Status Delete(const std::string& path);  // "delete"
// A second name for an existing file ("link"); never replaces: an existing name is kAccessDenied,
// another file system kNotSameDevice.
Status Link(const std::string& existing, const std::string& newName);

Status GetAttributes(const std::string& path, uint8_t& attributes);  // "get attributes"
// "set attributes": read-only only; others ignored.
Status SetAttributes(const std::string& path, uint8_t attributes);

bool Exists(const std::string& path);           // a file or a directory
// True when both paths name one existing file or directory (one device and inode, so symbolic
// and hard links, case and spelling all count as the same); false when either does not exist.
// Two folders the case index knows by their paths are compared by it (case_variant.h).
bool SameFile(const std::string& a, const std::string& b);
bool IsDirectory(const std::string& path);
Status FileSize(const std::string& path, int64_t& size);  // "size"
// The bytes an unprivileged writer may still write on the file system that holds the path (a
// file or a folder), as operation "free space".
Status FreeSpace(const std::string& path, int64_t& bytes);

// Makes the directory's entries durable (fsync of the directory), after creates and renames, as
// operation "commit".
Status CommitDir(const std::string& directory);

}  // namespace dos
