#include "fidoutil/file_helpers.h"

#include <algorithm>
#include <utility>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/temporary_files.h"
#include "fidoutil/aligned_buffer.h"
#include "fidoutil/crc32.h"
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

// Copies `size` bytes of `from` by absolute reads (fewer when it ends sooner), feeding them to
// the running CRC `crc` when one is given.
void CopyContentsAt(dos::File& from, int64_t size, dos::File& to, uint32_t* crc) {
  AlignedBuffer& buffer = CopyBuffer();
  for (int64_t offset = 0; offset < size;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(buffer.Size(), size - offset));
    size_t got = 0;
    dos::ThrowIfError(from.ReadAt(offset, buffer.Data(), want, got));
    if (got == 0) return;
    if (crc != nullptr) *crc = Crc32UpdateBlock(*crc, buffer.Data(), got);
    dos::ThrowIfError(to.Write(buffer.Data(), got));
    offset += static_cast<int64_t>(got);
    ReleaseTimeSlice();
  }
}

// A new file without a name (or with a temporary's) in the destination's folder, made when it
// is missing.
dos::File CreateUnpublishedFor(const std::string& destination) {
  const std::string folder = BeforeLastSeparator(destination);
  dos::File file;
  dos::Status created = file.CreateUnpublished(folder);
  if (created.Code() == dos::kPathNotFound) {
    MakeDirPath(folder);
    created = file.CreateUnpublished(folder);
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

NewCopy::NewCopy(dos::File& source, int64_t size, const std::string& destination,
                 dos::CommitBatch* commits, uint32_t* crc)
    : destination_(destination), commits_(commits), file_(CreateUnpublishedFor(destination)) {
  uint32_t running = kCrc32Init;
  CopyContentsAt(source, size, file_, crc != nullptr ? &running : nullptr);
  dos::ThrowIfError(file_.SetPackedTime(CurrentPackedTime()));
  if (crc != nullptr) *crc = ~running;
}

void NewCopy::Keep() {
  dos::Status published = file_.Publish(destination_);
  if (published.Code() == dos::kAccessDenied) published = PublishOver();
  if (published.Ok() && commits_ != nullptr) published = commits_->Add(std::move(file_));
  if (!published.Ok()) {
    Discard();
    dos::ThrowIfError(published);
  }
  dos::ThrowIfError(file_.Close());
}

dos::Status NewCopy::PublishOver() {
  // A replacement is a new file: named beside the old one first, then renamed over it.
  const std::string temporary = dos::DirectoryPart(destination_) + dos::NewTemporaryName();
  if (dos::Status published = file_.Publish(temporary); !published.Ok()) return published;
  const dos::Status replaced = dos::Replace(temporary, destination_);
  if (!replaced.Ok()) (void)dos::Delete(temporary);
  return replaced;
}

void NewCopy::Discard() {
  // A copy not yet named goes with its handle; one that was named is not undone: it is the file.
  // A failure to close is not thrown: Discard runs while a failure unwinds, which is the one to
  // report.
  (void)file_.Close();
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
