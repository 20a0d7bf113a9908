// Finding the entry of a directory whose name differs from a given one only in case.
//
// Every name that does not exist yet (a new file, a temporary name, a rename's destination) asks
// this, so reading the whole directory each time would make filling a folder with n files cost
// n² reads. Directories on file systems whose every change this machine's kernel reports
// (inotify) keep an index of their upper-cased names, built by one read and then brought up to
// date from the kernel's change events before each answer: what another process adds, renames
// or removes is seen exactly as a fresh read would see it. Directory times cannot do this: two
// changes within one tick of the file system's clock leave the same time. Elsewhere (network and
// other file systems, or without inotify) each question reads the directory.
#pragma once

#include <sys/stat.h>

#include <string>

namespace dos {

// The entry of the host directory ("" for the current one) whose name equals `name` without
// regard to case: `name` itself when it exists, else of several the smallest, so that every run
// picks the same one. Empty when there is none or the directory cannot be read.
// `directoryStat`, the directory's own stat when the caller has it, spares a look-up of an
// indexed directory by its path.
std::string FindCaseVariant(const std::string& directory, const std::string& name,
                            const struct stat* directoryStat = nullptr);

// FindCaseVariant's answer from the index alone, with no look-up of the directory: true, with
// `variant` (empty when there is none), when an absolute host path `directory` names an indexed
// directory that has been neither moved nor removed since FindCaseVariant last found it so; false
// otherwise (ask FindCaseVariant). A folder above it renamed, or a symbolic link on the way
// changed, meanwhile is not seen: the programs' folders stay where they are while they run.
bool FindCaseVariantIndexed(const std::string& directory, const std::string& name,
                            std::string& variant);

// Whether two absolute host paths of folders (without a trailing "/") name one directory,
// answered from the index alone as FindCaseVariantIndexed answers: true, with `same`, when both
// are known; false otherwise (look them up).
bool SameIndexedFolder(const std::string& a, const std::string& b, bool& same);

}  // namespace dos
