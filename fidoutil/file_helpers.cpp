#include "fidoutil/file_helpers.h"

#include <utility>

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

// One buffer per thread for all its copies: a run copies thousands of small files, and a fresh
// megabyte for each costs more than copying them.
AlignedBuffer& CopyBuffer() {
  thread_local AlignedBuffer buffer(kFileBlockSize);
  return buffer;
}

// Copies every byte; throws with the operation and path that failed.
void CopyContents(dos::File& from, dos::File& to) {
  AlignedBuffer& buffer = CopyBuffer();
  while (true) {
    size_t got = 0;
    dos::ThrowIfError(from.Read(buffer.Data(), buffer.Size(), got));
    if (got == 0) return;
    dos::ThrowIfError(to.Write(buffer.Data(), got));
    if (got < buffer.Size()) return;  // a short read is the end of the file
    ReleaseTimeSlice();
  }
}

// Copies every byte of `from` by absolute reads.
void CopyContentsAt(dos::File& from, dos::File& to) {
  AlignedBuffer& buffer = CopyBuffer();
  for (int64_t offset = 0;;) {
    size_t got = 0;
    dos::ThrowIfError(from.ReadAt(offset, buffer.Data(), buffer.Size(), got));
    if (got == 0) return;
    dos::ThrowIfError(to.Write(buffer.Data(), got));
    if (got < buffer.Size()) return;  // a short read is the end of the file
    offset += static_cast<int64_t>(got);
    ReleaseTimeSlice();
  }
}

// The copy's file: under the destination's name when it is free, else under a temporary name
// beside it, whose name `written` receives.
dos::File CreateFresh(const std::string& destination, std::string& written) {
  dos::File file;
  written = destination;
  dos::Status created = file.CreateNew(destination);
  if (created.Code() == dos::kPathNotFound) {
    MakeDirPath(BeforeLastSeparator(destination));
    created = file.CreateNew(destination);
  }
  if (created.Code() == dos::kFileExists) {
    created = file.CreateUnique(BeforeLastSeparator(destination), written);
  }
  dos::ThrowIfError(created);
  return file;
}

}  // namespace

void CopyFile(const std::string& source, const std::string& destination) {
  dos::File from;
  dos::ThrowIfError(from.Open(source, dos::Access::kRead));
  dos::File to = CreateDestination(destination, from);
  if (!to.IsOpen()) return;  // the destination is the source
  try {
    CopyContents(from, to);
    dos::ThrowIfError(to.SetPackedTime(CurrentPackedTime()));
    dos::ThrowIfError(to.Close());
  } catch (const dos::IoError&) {
    // A partial copy must not pass for the file later.
    (void)to.Close();
    (void)dos::Delete(destination);
    throw;
  }
}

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

NewCopy::NewCopy(dos::File& source, const std::string& destination, dos::CommitBatch* commits)
    : destination_(destination) {
  dos::File to = CreateFresh(destination, written_);
  try {
    CopyContentsAt(source, to);
    dos::ThrowIfError(to.SetPackedTime(CurrentPackedTime()));
    if (commits != nullptr) dos::ThrowIfError(commits->Add(to));
    dos::ThrowIfError(to.Close());
  } catch (const dos::IoError&) {
    // A partial copy must not pass for the file later.
    (void)to.Close();
    Discard();
    throw;
  }
}

NewCopy::~NewCopy() { Discard(); }

NewCopy::NewCopy(NewCopy&& other) noexcept
    : destination_(std::move(other.destination_)), written_(std::exchange(other.written_, "")) {}

void NewCopy::Keep() {
  if (written_.empty() || written_ == destination_) {
    written_.clear();
    return;
  }
  const dos::Status replaced = dos::Replace(written_, destination_);
  if (!replaced.Ok()) {
    Discard();
    dos::ThrowIfError(replaced);
  }
  written_.clear();
}

void NewCopy::Discard() {
  // Nothing of a copy that is not kept may stay. A failure to remove it is not thrown: Discard
  // runs while a failure unwinds, which is the one to report.
  if (!written_.empty()) (void)dos::Delete(written_);
  written_.clear();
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
