#include "config/config_writer.h"

#include <map>
#include <set>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "dos/temporary_files.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "fidoutil/words.h"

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

// Where an old line's comments go: a line is known by its first word (upper-cased; a link by its
// address too), the inbound by being the first line that is no comment, and each repeat of a key
// by its count.
class LineKeys {
 public:
  explicit LineKeys(const fido::FidoAddress& mainAddress) : mainAddress_(mainAddress) {}

  std::string Next(const std::string& line) {
    std::string key = first_ ? std::string("inbound") : KeyOf(line);
    first_ = false;
    return key + "#" + fido::NumberText(seen_[key]++);
  }

 private:
  std::string KeyOf(const std::string& line) const {
    const std::string first = fido::UpperText(fido::WordAt(line, 1));
    if (first != "!LINK") return first;
    fido::FidoAddress address = mainAddress_;
    fido::ParseAddr(fido::WordAt(line, 2), address);
    return first + " " + AddressText(address);
  }

  fido::FidoAddress mainAddress_;
  bool first_ = true;
  std::map<std::string, int> seen_;
};

// A line the reader takes for no setting, as it does: before the inbound line an empty or ";"
// line, after it a ";" line or one of blanks.
bool IsLayoutLine(const std::string& line, bool afterInbound) {
  if (!line.empty() && line[0] == ';') return true;
  return afterInbound ? line.find_first_not_of(' ') == std::string::npos : line.empty();
}

// The lines of a file as DOS reads them: ending at CR LF, LF or a lone CR, a Ctrl-Z ending the
// file.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// How the file's first line ends; CR LF for a file without one, as the system writes text files.
std::string LineEnd(const std::string& bytes) {
  const size_t end = bytes.find_first_of("\r\n");
  if (end == std::string::npos) return "\r\n";
  if (bytes[end] == '\n') return "\n";
  return end + 1 < bytes.size() && bytes[end + 1] == '\n' ? "\r\n" : "\r";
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

std::string ConfigText(const Configuration& config, const std::string& original) {
  const std::vector<std::string> normal = ConfigLines(config);
  // The comments are the old file's own, in its places; the normal form's are the same lines.
  const std::vector<std::string> settings(normal.begin() + config.commentLines.size(),
                                          normal.end());
  std::vector<std::string> keys;
  LineKeys newKeys(config.main.mainAddress);
  for (const std::string& line : settings) keys.push_back(newKeys.Next(line));
  const std::set<std::string> kept(keys.begin(), keys.end());

  std::map<std::string, std::vector<std::string>> commentsBefore;
  std::vector<std::string> pending;
  LineKeys oldKeys(config.main.mainAddress);
  bool afterInbound = false;
  for (const std::string& line : SplitLines(original)) {
    if (IsLayoutLine(line, afterInbound)) {
      pending.push_back(line);
      continue;
    }
    afterInbound = true;
    const std::string key = oldKeys.Next(line);
    if (kept.count(key) == 0) continue;  // its comments go before the next line that stays
    std::vector<std::string>& before = commentsBefore[key];
    before.insert(before.end(), pending.begin(), pending.end());
    pending.clear();
  }

  const std::string end = LineEnd(original);
  std::string text;
  for (size_t i = 0; i < settings.size(); ++i) {
    for (const std::string& comment : commentsBefore[keys[i]]) text += comment + end;
    text += settings[i] + end;
  }
  for (const std::string& comment : pending) text += comment + end;
  return text;
}

std::string ConfigFileBytes(const std::string& fileName) {
  if (!dos::Exists(fileName)) return "";
  dos::File file;
  dos::ThrowIfError(file.Open(fileName, dos::Access::kRead));
  int64_t size = 0;
  dos::ThrowIfError(file.Size(size));
  std::string bytes(static_cast<size_t>(size), '\0');
  dos::ThrowIfError(file.ReadExact(bytes.data(), bytes.size()));
  dos::ThrowIfError(file.Close());
  return bytes;
}

void ReplaceConfigFile(const std::string& text, const std::string& fileName) {
  // A replace goes past the read-only attribute that would have refused a write in place.
  uint8_t attributes = 0;
  if (dos::GetAttributes(fileName, attributes).Ok() && (attributes & dos::kAttrReadOnly) != 0) {
    throw dos::IoError(dos::kAccessDenied, "write", fileName);
  }
  // A temporary of this process: no other writer shares it, and a run stopped before the replace
  // leaves it for the next run to remove.
  const std::string temp = dos::DirectoryPart(fileName) + dos::NewTemporaryName();
  dos::File file;
  dos::ThrowIfError(file.Create(temp));
  dos::Status written = file.Write(text.data(), text.size());
  if (written.Ok()) written = file.Commit();
  const dos::Status closed = file.Close();
  if (written.Ok()) written = closed;
  if (!written.Ok()) {
    (void)dos::Delete(temp);
    dos::ThrowIfError(written);
  }
  const dos::Status replaced = dos::Replace(temp, fileName);
  if (!replaced.Ok()) {
    (void)dos::Delete(temp);
    dos::ThrowIfError(replaced);
  }
  std::string directory = dos::DirectoryPart(fileName);
  if (directory.empty()) directory = ".";
  dos::ThrowIfError(dos::CommitDir(directory));
}

void RewriteConfiguration(const Configuration& config, const std::string& fileName) {
  ReplaceConfigFile(ConfigText(config, ConfigFileBytes(fileName)), fileName);
}

}  // namespace config
