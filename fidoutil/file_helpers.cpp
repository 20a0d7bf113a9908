#include "fidoutil/file_helpers.h"

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/aligned_buffer.h"
#include "fidoutil/date_time.h"
#include "fidoutil/time_slice.h"

namespace fido {
namespace {

// The text before the last separator; empty when there is none.
std::string BeforeLastSeparator(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (dos::IsSeparator(path[i - 1])) return path.substr(0, i - 1);
  }
  return std::string();
}

// The destination, created; not open when it is the source itself (the copy is there already).
dos::File CreateDestination(const std::string& destination, const dos::File& source) {
  dos::File file;
  bool isSource = false;
  dos::Status created = file.CreateUnlessSource(destination, source, isSource);
  if (created.Code() == dos::kPathNotFound) {
    MakeDirPath(BeforeLastSeparator(destination));
    created = file.CreateUnlessSource(destination, source, isSource);
  }
  dos::ThrowIfError(created);
  return file;
}

// Copies every byte; throws with the operation and path that failed.
void CopyContents(dos::File& from, dos::File& to) {
  // One buffer per thread for all its copies: a run copies thousands of small files, and a fresh
  // megabyte for each costs more than copying them.
  thread_local AlignedBuffer buffer(kFileBlockSize);
  while (true) {
    size_t got = 0;
    dos::ThrowIfError(from.Read(buffer.Data(), buffer.Size(), got));
    if (got == 0) return;
    dos::ThrowIfError(to.Write(buffer.Data(), got));
    if (got < buffer.Size()) return;  // a short read is the end of the file
    ReleaseTimeSlice();
  }
}

// CopyFile, the copy added to `commits` when there is a batch.
void CopyInto(const std::string& source, const std::string& destination,
              dos::CommitBatch* commits) {
  dos::File from;
  dos::ThrowIfError(from.Open(source, dos::Access::kRead));
  dos::File to = CreateDestination(destination, from);
  if (!to.IsOpen()) return;  // the destination is the source
  try {
    CopyContents(from, to);
    dos::ThrowIfError(to.SetPackedTime(CurrentPackedTime()));
    if (commits != nullptr) dos::ThrowIfError(commits->Add(to));
    dos::ThrowIfError(to.Close());
  } catch (const dos::IoError&) {
    // A partial copy must not pass for the file later.
    (void)to.Close();
    (void)dos::Delete(destination);
    throw;
  }
}

}  // namespace

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  dos::File file;
  return file.Open(name, dos::Access::kRead).Ok();
}

void MakeDirPath(const std::string& path) {
  std::string directory = path;
  if (dos::EndsWithSeparator(directory)) directory.pop_back();
  if (directory.empty()) return;
  if (dos::MakeDir(directory).Code() != dos::kPathNotFound) return;
  std::string parent = BeforeLastSeparator(directory);
  if (parent.empty()) return;
  MakeDirPath(parent);
  (void)dos::MakeDir(directory);
}

void CopyFile(const std::string& source, const std::string& destination) {
  CopyInto(source, destination, nullptr);
}

void CopyFile(const std::string& source, const std::string& destination,
              dos::CommitBatch& commits) {
  CopyInto(source, destination, &commits);
}

std::string RenameToFreeName(const std::string& from, const std::string& wanted) {
  constexpr int kMaxAlternatives = 9999;
  const std::string directory = dos::DirectoryPart(wanted);
  const std::string name = dos::NamePart(wanted);
  const size_t dot = name.rfind('.');
  const std::string base = dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
  const std::string extension = name.substr(base.size());
  for (int n = 0; n <= kMaxAlternatives; ++n) {
    const std::string target =
        n == 0 ? wanted : directory + base + "_" + std::to_string(n) + extension;
    const dos::Status renamed = dos::Rename(from, target);
    if (renamed.Ok()) return target;
    // A rename onto an existing name fails as access denied; only then is the next name tried.
    if (renamed.Code() != dos::kAccessDenied || !dos::Exists(target)) dos::ThrowIfError(renamed);
  }
  throw dos::IoError(dos::kAccessDenied, "rename", from);
}

}  // namespace fido
