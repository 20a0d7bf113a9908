// For the layer's own commits of folders (CommitDir, CommitBatch::AddFolder).
#pragma once

#include <string>

namespace dos {

// Opens the folder `directory` (whose host name ExactHostPath gave as `host`, "." for an empty
// text), its name as spelt tried first: 0 and the descriptor in `fd`, which the caller closes,
// or the DOS error (3 for a missing folder).
int OpenFolder(const std::string& directory, const std::string& host, int& fd);

}  // namespace dos
