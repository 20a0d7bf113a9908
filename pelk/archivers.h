// The archivers: unpacking an archive of any of the five kinds without its folders into a private
// folder, within a limit of bytes, and adding files to an archive, creating it when it is missing.
//
// ZIP, RAR and LHA archives are read in process; ZIP and LHA archives are written in process.
// ARJ and ARC archives are unpacked and packed by the `arj` and `arc` programs, RAR archives
// packed by `rar`, each found along PATH. The screen is drawn again after each of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pelk/archive_kind.h"
#include "pelk/screen.h"

namespace pelk {

struct Unpacked {
  std::optional<ArchiverKind> kind;  // none: not an archive (or empty), nothing was done
  bool archiverRan = true;  // false: the program was missing or would not start; try again later
  bool tooLarge = false;    // more than the limit would have come out; what did is not all
  std::string problem;      // what went wrong, for the log; "" when all went well
};

// Unpacks into the folder (ending in a separator), a private one (StagingFolder), every file of
// the archive whose safe name matches the DOS mask; a name taken there gets a free one (NAME_1.EXT
// ...). The kind is chosen by the archive's signature. At most `limit` bytes come out: ARJ and ARC
// archives whose entries declare more are not given to their programs, and what those programs
// and the in-process reader write is counted. Over the limit, the folder may hold part of it.
// Throws dos::IoError when the archive cannot be read or the folder not written.
Unpacked UnpackArchive(Screen& screen, const std::string& archivePath,
                       const std::string& targetDir, const std::string& mask, int64_t limit);

struct Packed {
  std::vector<std::string> names;  // the given names the archive now lists
  std::string problem;             // "" when the archiver did its work
};

// Adds the named files of the folder (ending in a separator) to the archive of that kind,
// creating it when it does not exist; the archive stores the bare names. What counts is what the
// archive lists afterwards.
Packed PackArchive(Screen& screen, ArchiverKind kind, const std::string& archivePath,
                   const std::string& folder, const std::vector<std::string>& names);

}  // namespace pelk
