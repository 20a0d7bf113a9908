#include "config/config_writer.h"

#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/temporary_files.h"
#include "dos/textfile.h"
#include "fidoutil/number_text.h"

namespace config {

// The short form leaves out a zone 0, which reads back as the main address's zone: a link of zone
// 0 would become a link of another system with every rewrite.
std::string AddressText(const fido::FidoAddress& address) { return fido::AddrToText4D(address); }

std::string AddressTextOver(const fido::FidoAddress& address,
                            const fido::FidoAddress& mainAddress) {
  const std::string point = address.point != 0 ? "." + fido::NumberText(address.point) : "";
  if (address.zone != mainAddress.zone) return AddressText(address);
  if (address.net != mainAddress.net) {
    return fido::NumberText(address.net) + "/" + fido::NumberText(address.node) + point;
  }
  return fido::NumberText(address.node) + point;
}

namespace {

std::string LinkLineWith(const LinkEntry& link, const std::string& addressText) {
  return "!LINK " + addressText + " " + link.password + " " + link.outboundAsWritten + " " +
         link.compression + " " + link.name;
}

// `text` gives each link address its text.
template <typename AddressTextOf>
std::string AreaLineWith(const FileEcho& echo, AddressTextOf text) {
  std::string line = echo.tag + " ";
  if (echo.areaNumber == FileEcho::kKillArea) {
    line += "KILL ";
  } else if (echo.areaNumber != FileEcho::kNoArea || echo.links.empty()) {
    // A tag followed by a lone blank reads back as no tag at all, so an echo with neither number
    // nor links keeps its 0.
    line += fido::NumberText(echo.areaNumber) + " ";
  }
  for (const fido::FidoAddress& link : echo.links) line += "@" + text(link) + " ";
  return line;
}

}  // namespace

// A line longer than the reader keeps would lose its end on the next read, and a cut address
// names another system; such a line gives its addresses in the short forms the reader completes.
std::string LinkLine(const LinkEntry& link, const fido::FidoAddress& mainAddress) {
  std::string line = LinkLineWith(link, AddressText(link.address));
  if (line.size() <= kMaxLineLength) return line;
  return LinkLineWith(link, AddressTextOver(link.address, mainAddress));
}

std::string AreaLine(const FileEcho& echo, const fido::FidoAddress& mainAddress) {
  std::string line = AreaLineWith(echo, AddressText);
  if (line.size() <= kMaxLineLength) return line;
  return AreaLineWith(echo,
                      [&](const fido::FidoAddress& a) { return AddressTextOver(a, mainAddress); });
}

namespace {

void WriteLines(const std::vector<std::string>& lines, const std::string& path) {
  dos::TextWriter writer;
  dos::ThrowIfError(writer.Create(path));
  dos::Status written;
  for (const std::string& line : lines) {
    written = writer.WriteLine(line);
    if (!written.Ok()) break;
  }
  if (written.Ok()) written = writer.Commit();
  const dos::Status closed = writer.Close();
  if (written.Ok()) written = closed;
  if (!written.Ok()) {
    (void)dos::Delete(path);
    dos::ThrowIfError(written);
  }
}

}  // namespace

std::vector<std::string> ConfigLines(const Configuration& config) {
  const fido::FidoAddress& mainAddress = config.main.mainAddress;
  std::vector<std::string> lines = config.commentLines;
  lines.push_back(config.main.inboundAsWritten);
  lines.insert(lines.end(), config.keptLines.begin(), config.keptLines.end());
  for (const LinkEntry& link : config.links) lines.push_back(LinkLine(link, mainAddress));
  for (const FileEcho& echo : config.fileEchoes) lines.push_back(AreaLine(echo, mainAddress));
  return lines;
}

void RewriteConfiguration(const Configuration& config, const std::string& fileName) {
  // A replace goes past the read-only attribute that would have refused a write in place.
  uint8_t attributes = 0;
  if (dos::GetAttributes(fileName, attributes).Ok() && (attributes & dos::kAttrReadOnly) != 0) {
    throw dos::IoError(dos::kAccessDenied, "write", fileName);
  }
  // A temporary of this process: no other writer shares it, and a run stopped before the replace
  // leaves it for the next run to remove.
  const std::string temp = dos::DirectoryPart(fileName) + dos::NewTemporaryName();
  WriteLines(ConfigLines(config), temp);
  const dos::Status replaced = dos::Replace(temp, fileName);
  if (!replaced.Ok()) {
    (void)dos::Delete(temp);
    dos::ThrowIfError(replaced);
  }
  std::string directory = dos::DirectoryPart(fileName);
  if (directory.empty()) directory = ".";
  dos::ThrowIfError(dos::CommitDir(directory));
}

}  // namespace config
