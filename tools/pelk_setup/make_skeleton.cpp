/*
 * Checks a planned system against the disk and then writes it out. SkeletonObstacle looks at path
 * lengths, then folders, then files, and returns the first complaint it finds. MakeSkeleton walks
 * the same lists to create them, so it is to be called only after an empty answer. Both rely on
 * the plan's order, with parent folders listed before the folders inside them.
 */
#include "tools/pelk_setup/make_skeleton.h"

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "fidoutil/number_text.h"
#include "ra/ra_format.h"

namespace pelk_setup {
namespace {

// A text RA's records would cut, named with the field that holds it.
std::string TooLongForRa(const SkeletonLayout& at) {
  // Holds a reference to the layout's string, so a Field must not outlive the layout passed in.
  struct Field {
    const std::string& text;
    size_t width;
  };
  // These are the four paths AddRaFiles encodes into CONFIG.RA, MESSAGES.RA and FILES.RA. A
  // further path stored there needs its own entry here.
  for (const Field& field : {Field{at.msgBaseDir, ra::format::kConfigPathWritten},
                             Field{at.fileBaseDir, ra::format::kConfigPathWritten},
                             Field{at.reportBase, ra::format::kMsgAreaJamPathCapacity},
                             Field{at.fileAreaDir, ra::format::kFileAreaPathCapacity}}) {
    if (field.text.size() > field.width) {
      return field.text + " is too long for RA's files (" + fido::NumberText(field.text.size()) +
             " characters, they hold " + fido::NumberText(field.width) +
             "): choose a folder with a shorter path";
    }
  }
  return "";
}

// A folder's path without its separator: a file of that name does not answer to the path with one.
std::string Unterminated(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

bool IsFileWhereFolderGoes(const std::string& folder) {
  const std::string name = Unterminated(folder);
  // A missing folder is no obstacle, since MakeFolder creates it, and neither is one that already
  // exists.
  return dos::Exists(name) && !dos::IsDirectory(name);
}

void MakeFolder(const std::string& folder) {
  if (!dos::IsDirectory(folder)) dos::ThrowIfError(dos::MakeDir(folder));
}

// Each step is checked, Close included, so that an error reported only at the end still stops the
// run.
void WriteNewFile(const Skeleton::File& wanted) {
  dos::File file;
  dos::ThrowIfError(file.CreateNew(wanted.path));
  dos::ThrowIfError(file.Write(wanted.bytes.data(), wanted.bytes.size()));
  dos::ThrowIfError(file.Commit());
  dos::ThrowIfError(file.Close());
}

}  // namespace

std::string SkeletonObstacle(const Skeleton& skeleton) {
  if (std::string tooLong = TooLongForRa(skeleton.layout); !tooLong.empty()) return tooLong;
  for (const std::string& folder : skeleton.folders) {
    if (IsFileWhereFolderGoes(folder)) {
      return Unterminated(folder) +
             " is a file where the system needs a folder: move it away, or choose another folder";
    }
  }
  for (const Skeleton::File& file : skeleton.files) {
    // Names match regardless of case: the tests have an existing pelk.cfg stop a planned PELK.CFG.
    if (dos::Exists(file.path)) {
      return file.path +
             " exists, and pelk-setup writes over no file: move it away, or choose an empty folder";
    }
  }
  return "";
}

void MakeSkeleton(const Skeleton& skeleton) {
  // Folders come first because the files are created inside them. A step that throws ends the work
  // there, and what was made before it stays.
  for (const std::string& folder : skeleton.folders) MakeFolder(folder);
  for (const Skeleton::File& file : skeleton.files) WriteNewFile(file);
}

}  // namespace pelk_setup
