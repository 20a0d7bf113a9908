// The archivers: unpacking an archive of any of the five kinds without its folders, overwriting
// what is there, and adding files to an archive, creating it when it is missing.
//
// ZIP, RAR and LHA archives are read in process; ZIP archives are written in process. ARJ and
// ARC archives are unpacked and packed by the `arj` and `arc` programs, LHA and RAR archives
// packed by `lha` and `rar`, each found along PATH. The screen is drawn again after each of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pelk/archive_kind.h"
#include "pelk/screen.h"

namespace pelk {

struct Unpacked {
  std::optional<ArchiverKind> kind;  // none: not an archive (or empty), nothing was done
  bool archiverRan = true;  // false: the program was missing or would not start; try again later
  std::string problem;      // what went wrong, for the log; "" when all went well
};

// Unpacks into the folder (ending in a separator) every file of the archive whose name matches
// the DOS mask. The kind is chosen by the archive's first byte. Throws dos::IoError when the
// archive cannot be read or the folder not written.
Unpacked UnpackArchive(Screen& screen, const std::string& archivePath,
                       const std::string& targetDir, const std::string& mask);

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
