// The temporary files of this system: written whole under a name of their own, then renamed into
// place. Their names tell them from anyone else's files and name the process that made them, so
// two processes never share one and a later run can remove what a stopped run left behind.
#pragma once

#include <string>

#include "dos/status.h"

namespace dos {

// This process's id, and whether the process of an id (a temporary's, a busy flag's) still runs.
long CurrentProcessId();
bool ProcessRuns(long pid);

// "~PE", the process id in decimal, "-", six capitals and digits, ".TMP" ("~PE4711-Q7ZK2M.TMP"):
// never a name a mailer sends or a ticket names, and a new one each call.
std::string NewTemporaryName();

// Whether `name` (without a folder) has the form NewTemporaryName gives; `pid` receives the
// process id it carries.
bool ParseTemporaryName(const std::string& name, long& pid);

// Makes a new folder of a temporary's name in `parent` (unpacking and other work kept out of the
// folders others read); `path` receives the parent text, its separator and the name.
Status MakeTemporaryFolder(const std::string& parent, std::string& path);

// Deletes the temporaries of this system in `directory` whose process has ended, files and
// folders (with what they hold), counting them in `removed`. A temporary whose process still runs
// (another program of the system writing there) is kept, and so is every name of another form. A
// missing directory (or unmapped drive) holds none. The first failure to search or delete stops it
// and says which.
Status RemoveLeftoverTemporaries(const std::string& directory, int& removed);

}  // namespace dos
