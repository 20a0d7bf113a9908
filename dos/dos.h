// The platform layer: DOS file semantics on POSIX.
//
// Everything above this layer speaks DOS: paths are texts with "\" or "/" separators and optional
// drive letters, names match without regard to case, failures are DOS error numbers. Nothing above
// this layer calls POSIX file functions; every call the layer makes passes through one
// seam, the table of OS calls (os_calls.h), so that tests can fail or crash it (fault.h).
//
// Return convention: functions returning `int` return 0 on success or a DOS error number (see
// errors.h). Nothing here throws except the *OrThrow helpers, which throw dos::IoError.
#pragma once

#include "dos/errors.h"
#include "dos/fault.h"
#include "dos/file.h"
#include "dos/find.h"
#include "dos/os_calls.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/spawn.h"
#include "dos/textfile.h"
