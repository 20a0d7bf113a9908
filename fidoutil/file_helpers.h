// File helpers of the ticket processor, all through the platform layer (DOS paths and errors).
#pragma once

#include <cstdint>
#include <string>

#include "dos/commit_batch.h"

namespace fido {

// True when the name is not empty and the file can be opened for reading (it is closed again).
bool FileExists(const std::string& name);

// Creates the directory, creating missing parents first. Failures are ignored: the operation that
// needs the directory reports them.
void MakeDirPath(const std::string& path);

// Copies the source byte for byte over the destination (an existing one is overwritten), creating
// the destination's directory when it is missing. The destination gets the current date and time.
// A destination that names the source itself (in any case) is left as it is, not emptied.
// Throws dos::IoError naming the operation and path that failed; a write that writes fewer bytes
// than were read is error 101, never a quietly shortened copy.
void CopyFile(const std::string& source, const std::string& destination);
// The same, the copy added to the batch before it is closed (durable once the batch is flushed),
// which spares opening it again to make it durable.
void CopyFile(const std::string& source, const std::string& destination,
              dos::CommitBatch& commits);

// Renames the file to the path wanted or, when that name is taken, to NAME_1.EXT, NAME_2.EXT, ...
// beside it (the number before the last extension, so a ticket stays a ticket): nothing is
// overwritten. Returns the path taken. Throws dos::IoError when the rename fails for another
// reason or every name is taken.
std::string RenameToFreeName(const std::string& from, const std::string& wanted);

// CRC-32 of the whole file (0 for an empty one). Throws dos::IoError when it cannot be read.
uint32_t FileCrc32(const std::string& path);

}  // namespace fido
