/*
 * Keeps a list of flow lines in a text file, each with the address of its link. Loading turns the
 * file into entries, appending adds entries at its end, and storing puts a whole new list in its
 * place. Both writers add what they touched to the caller's batch, and failures are thrown.
 */
#include "pelk/pending_flow_lines.h"

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/textfile.h"

namespace pelk {
namespace {

// A host path may be 4096 characters long; a cut line would name another file.
constexpr size_t kMaxLine = 4200;

std::string FolderOf(const std::string& path) {
  const std::string folder = dos::DirectoryPart(path);
  // A bare file name has no directory part; its folder is the current one.
  return folder.empty() ? "." : folder;
}

std::string TextOf(const std::vector<PendingFlowLine>& lines) {
  std::string text;
  for (const PendingFlowLine& pending : lines) {
    text += fido::AddrToText4D(pending.link) + " " + pending.line + "\r\n";
  }
  return text;
}

}  // namespace

std::vector<PendingFlowLine> LoadPendingFlowLines(const std::string& path) {
  std::vector<PendingFlowLine> lines;
  dos::TextReader reader;
  const dos::Status opened = reader.Open(path);
  // No file means an empty list, which is how StorePendingFlowLines leaves it.
  if (opened.Code() == dos::kFileNotFound) return lines;
  dos::ThrowIfError(opened);
  std::string text;
  // "ADDRESS LINE": the address is one word, the line the rest.
  while (reader.ReadLine(text, kMaxLine)) {
    const size_t space = text.find(' ');
    PendingFlowLine pending;
    // Only the first space divides: "2:280/3 ^A B.ZIP" splits at index 7 and keeps "^A B.ZIP"
    // whole. A line without a space or a readable address is skipped, so storing the loaded list
    // drops it.
    if (space == std::string::npos || !fido::ParseAddr(text.substr(0, space), pending.link)) {
      continue;
    }
    pending.line = text.substr(space + 1);
    lines.push_back(std::move(pending));
  }
  // Without this check a failed read would pass for a shorter list.
  dos::ThrowIfError(reader.Error());
  (void)reader.Close();
  return lines;
}

void AppendPendingFlowLines(const std::string& path, const std::vector<PendingFlowLine>& lines,
                            dos::CommitBatch& commits) {
  if (lines.empty()) return;
  const std::string text = TextOf(lines);
  dos::File file;
  dos::ThrowIfError(file.OpenAppend(path));
  dos::ThrowIfError(file.Write(text.data(), text.size()));
  dos::ThrowIfError(commits.Add(file));
  dos::ThrowIfError(file.Close());
  // The append may have created the file, so its folder entry counts too.
  dos::ThrowIfError(commits.AddFolder(FolderOf(path)));
}

void StorePendingFlowLines(const std::string& path, const std::vector<PendingFlowLine>& lines,
                           dos::CommitBatch& commits) {
  if (lines.empty()) {
    const dos::Status removed = dos::Delete(path);
    if (removed.Code() != dos::kFileNotFound) dos::ThrowIfError(removed);
    dos::ThrowIfError(commits.AddFolder(FolderOf(path)));
    return;
  }
  const std::string text = TextOf(lines);
  // A stopped run leaves the temporary for the next run to remove, and the old list in place.
  dos::File file;
  std::string temporary;
  // Made in the list's own folder, so the replacement stays on one volume.
  dos::ThrowIfError(file.CreateUnique(FolderOf(path), temporary));
  dos::Status written = file.Write(text.data(), text.size());
  // Each step runs only if the one before succeeded, so the first failure is the one thrown after
  // the cleanup.
  if (written.Ok()) written = commits.Add(file);
  if (written.Ok()) written = file.Close();
  if (written.Ok()) written = dos::Replace(temporary, path);
  if (!written.Ok()) {
    (void)file.Close();
    (void)dos::Delete(temporary);
    dos::ThrowIfError(written);
  }
  dos::ThrowIfError(commits.AddFolder(FolderOf(path)));
}

}  // namespace pelk
