// The one seam every operation that changes a file passes through.
//
// DOS_FAULT selects a fault for tests: "fail=N:ERRNO" makes the Nth changing operation fail with
// that errno (a name such as ENOSPC or EIO, or a number); "crash=N" ends the process with _exit
// right before the Nth; "count" prints the number of changing operations to standard error at
// exit. Unset, the check costs one branch.
#pragma once

namespace dos {

// Called by the layer before each operation that changes a file (create, write, truncate, rename,
// delete, make or remove a directory, attributes, commit). Returns 0 to go on, or the errno the
// operation must fail with.
int BeforeChange();

// BeforeChange as the layer's operations use it: 0, or the injected errno as a DOS error number.
int CheckChange();

}  // namespace dos
