// Shared file access for the message bases.
//
// Several programs use the same message bases at the same time, so every backend opens its files
// deny-none, retries operations that meet a sharing conflict, serialises updates with byte-range
// locks, and reads or writes whole blocks of a file by name through these helpers. Codes are DOS
// error numbers (2 file not found, 5 access denied, 33 lock violation, 100 read past end, ...) plus
// the two of this unit: kMissingFile and kNoBufferMemory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/commit_batch.h"
#include "dos/file.h"
#include "dos/status.h"
#include "msgbase/buffered_file.h"
#include "msgbase/open_mode.h"

namespace msgbase {

// Attempts made by the retrying operations before they give up.
constexpr int kRetryCount = 150;
// Pause between two attempts to take a byte-range lock (about 15 seconds in all).
constexpr std::chrono::milliseconds kLockRetryDelay{100};

// ReadFileAt: the file that must exist is missing.
constexpr uint16_t kMissingFile = 8888;
// ExtendFile: no memory for its block of zeros.
constexpr uint16_t kNoBufferMemory = 10;

// Opens an existing file in the given mode; retries a sharing conflict (5 or 32) up to kRetryCount
// times without pause. A failure is "open" of the name.
dos::Status ResetRetry(dos::File& file, const std::string& name, OpenMode mode);
// Block read and write with the same retry rule; `done` receives the bytes read. A failure is
// "read" or "write" of the file's name.
dos::Status ReadRetry(dos::File& file, void* buffer, size_t count, size_t& done);
dos::Status WriteRetry(dos::File& file, const void* buffer, size_t count);
// Positions the file; a failure is "seek" of its name.
dos::Status SeekChecked(dos::File& file, int64_t position);

// Byte-range locks on the open file (OFD locks: they belong to this open file, as DOS locks belong
// to a handle). LockRangeRetry waits kLockRetryDelay between attempts while the range is locked by
// another open file, at most kRetryCount attempts; LockRange and UnlockRange make one attempt.
// A platform without locks (code 1) counts as success. Results are DOS codes, 33 for a conflict.
uint16_t LockRangeRetry(dos::File& file, int64_t offset, int64_t length);
uint16_t LockRange(dos::File& file, int64_t offset, int64_t length);
uint16_t UnlockRange(dos::File& file, int64_t offset, int64_t length);
// Makes the file's data durable, or adds it to the batch whose flush will; a failure is "commit"
// of its name.
dos::Status CommitFile(dos::File& file, dos::CommitBatch* commits = nullptr);

// True when a regular file of that name exists (directories do not count).
bool FileExistsByName(const std::string& name);
// Size of the file or directory entry; -1 when nothing is found.
int64_t FileSizeByName(const std::string& name);
// Reads count bytes at the position; kMissingFile when the file does not exist (no file touched),
// 100 when the file ends before count bytes.
uint16_t ReadFileAt(const std::string& name, void* buffer, size_t count, int64_t position = 0);
// Writes count bytes at the position, creating the file when missing; an existing file is never
// truncated, and count 0 only makes sure the file exists.
uint16_t WriteFileAt(const std::string& name, const void* buffer, size_t count,
                     int64_t position = 0);
// Appends zero bytes until the file (created when missing) has at least `length` bytes.
uint16_t ExtendFile(const std::string& name, int64_t length);
// The name of a file that does not exist in the directory (the directory text, a separator when it
// has none, and the name) into `name`; on failure `name` is empty and the status says why.
dos::Status UniqueTempName(const std::string& directory, std::string& name);
// Puts a new file of a base into place whole and durable (JAM's header file and Hudson's
// msginfo.bbs, which make a base exist; a rebuilt Squish index), so that after a power cut it
// never stands cut or without the files made before it: the names made in the folder so far are
// made durable, the bytes are written aside and made durable, renamed to `name` without replacing,
// and the folder is committed again. A file another writer put there first is kept: success.
dos::Status PlaceWholeFile(const std::string& folder, const std::string& name,
                           const std::string& bytes);
// Creates every missing directory of the path; true when the directory exists afterwards.
bool MakePath(const std::string& path);

}  // namespace msgbase
