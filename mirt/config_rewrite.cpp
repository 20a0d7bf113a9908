#include "mirt/config_rewrite.h"

#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/textfile.h"
#include "fidoutil/number_text.h"

namespace mirt {

// The short form leaves out a zone 0, which reads back as the own address's zone: a link of zone
// 0 would become a link of another system with every rewrite.
std::string AddressText(const fido::FidoAddress& address) { return fido::AddrToText4D(address); }

std::string LinkLine(const LinkEntry& link) {
  return "!LINK " + AddressText(link.address) + " " + link.password + " " + link.directory +
         " " + link.compression + " " + link.name;
}

std::string AreaLine(const FileEcho& echo) {
  std::string line = echo.tag + " ";
  if (echo.number == kKillMark) {
    line += "KILL ";
  } else if (echo.number != 0 || echo.links.empty()) {
    // A tag followed by a lone blank reads back as no tag at all, so an echo with neither number
    // nor links keeps its 0.
    line += fido::NumberText(echo.number) + " ";
  }
  for (const fido::FidoAddress& link : echo.links) line += "@" + AddressText(link) + " ";
  return line;
}

namespace {

void WriteLines(const std::vector<std::string>& lines, const std::string& path) {
  dos::TextWriter writer;
  dos::ThrowIfError(writer.Create(path), "create", path);
  int error = 0;
  for (const std::string& line : lines) {
    if ((error = writer.WriteLine(line)) != 0) break;
  }
  if (error == 0) error = writer.Commit();
  int closeError = writer.Close();
  if (error == 0) error = closeError;
  if (error != 0) {
    dos::Delete(path);
    throw dos::IoError(error, "write", path);
  }
}

}  // namespace

std::vector<std::string> ConfigLines(const ConfigImage& image) {
  std::vector<std::string> lines = image.commentLines;
  lines.push_back(image.inboundLine);
  lines.insert(lines.end(), image.keywordLines.begin(), image.keywordLines.end());
  for (const LinkEntry& link : image.links) lines.push_back(LinkLine(link));
  for (const FileEcho& echo : image.echoes) lines.push_back(AreaLine(echo));
  return lines;
}

std::string RewriteTempName(const std::string& fileName) { return fileName + ".new"; }

void RewriteConfig(const ConfigImage& image, const std::string& fileName) {
  // A replace goes past the read-only attribute that would have refused a write in place.
  uint8_t attributes = 0;
  if (dos::GetAttributes(fileName, attributes) == 0 && (attributes & dos::kAttrReadOnly) != 0) {
    throw dos::IoError(dos::kAccessDenied, "write", fileName);
  }
  std::string temp = RewriteTempName(fileName);
  WriteLines(ConfigLines(image), temp);
  int error = dos::Replace(temp, fileName);
  if (error != 0) {
    dos::Delete(temp);
    throw dos::IoError(error, "replace", fileName);
  }
  std::string directory = dos::DirectoryPart(fileName);
  if (directory.empty()) directory = ".";
  dos::ThrowIfError(dos::CommitDir(directory), "commit", directory);
}

}  // namespace mirt
