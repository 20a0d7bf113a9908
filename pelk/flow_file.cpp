#include "pelk/flow_file.h"

#include <set>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"

namespace pelk {
namespace {

// The whole flow file, or nothing when there is none yet.
std::string ReadFlowFile(const std::string& path) {
  dos::File file;
  const dos::Status opened = file.Open(path, dos::Access::kRead);
  if (opened.Code() == dos::kFileNotFound) return "";
  dos::ThrowIfError(opened);
  int64_t size = 0;
  dos::ThrowIfError(file.Size(size));
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  dos::ThrowIfError(file.Read(bytes.data(), bytes.size(), got));
  bytes.resize(got);
  return bytes;
}

// The lines as written, without their ends (LF, or CR LF from a DOS tool).
std::set<std::string> LinesOf(const std::string& text) {
  std::set<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.insert(line);
    start = end + 1;
  }
  return lines;
}

// The file a "^" line (or any flow line with a prefix character) names.
std::string FileOfLine(const std::string& line) { return line.substr(1); }

std::string ParentOf(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && dos::EndsWithSeparator(path)) path.pop_back();
  return dos::DirectoryPart(path);
}

void MakeFolder(const std::string& folder) {
  if (dos::CheckDir(folder).Ok()) return;
  const dos::Status made = dos::MakeDir(folder);
  // Made meanwhile by someone else (the mailer) is as good.
  if (!made.Ok() && !dos::CheckDir(folder).Ok()) dos::ThrowIfError(made);
}

}  // namespace

void MakeFlowFolder(const std::string& folder) {
  if (dos::CheckDir(folder).Ok()) return;
  const std::string parent = ParentOf(folder);
  if (!parent.empty()) MakeFolder(parent);
  MakeFolder(folder);
}

size_t AppendFlowLines(const std::string& flowFile, const std::vector<std::string>& lines,
                       dos::CommitBatch& commits) {
  const std::string existing = ReadFlowFile(flowFile);
  std::set<std::string> present = LinesOf(existing);
  // Only the same line counts as present: one the mailer marked sent ("~") named a file it sent
  // and deleted, so a file of that name now is a new one. Lines end in LF, as the mailer's own.
  std::string appended;
  size_t added = 0;
  for (const std::string& line : lines) {
    if (!dos::Exists(FileOfLine(line)) || !present.insert(line).second) continue;
    appended += line + "\n";
    ++added;
  }
  if (added == 0) return 0;
  // Another program's last line without its end would join ours.
  if (!existing.empty() && existing.back() != '\n') appended.insert(0, "\n");
  dos::File file;
  dos::ThrowIfError(file.OpenAppend(flowFile));
  dos::ThrowIfError(file.Write(appended.data(), appended.size()));
  dos::ThrowIfError(commits.Add(file));
  dos::ThrowIfError(file.Close());
  dos::ThrowIfError(commits.AddFolder(dos::DirectoryPart(flowFile)));
  return added;
}

}  // namespace pelk
