#include "pelk/config.h"

#include "dos/errors.h"
#include "fidoutil/number_text.h"
#include "fidoutil/path_text.h"
#include "fidoutil/text.h"
#include "fidoutil/time_slice.h"
#include "fidoutil/words.h"

namespace pelk {
namespace {

// Configuration numbers read as addresses do: malformed text gives 0.
int32_t ConfigNumber(const std::string& text) {
  int32_t value = 0;
  fido::ParseNumber(text, value);
  return value;
}

// A link or area address: missing zone and net come from the main address as it is now.
fido::FidoAddress LinkAddress(const std::string& text, const MainConfig& main) {
  fido::FidoAddress address = main.mainAddress;
  fido::ParseAddr(text, address);
  return address;
}

// "!LINK address password outbound-dir compression name"; the name is the rest of the line.
LinkEntry ParseLinkLine(std::string value, const MainConfig& main) {
  LinkEntry link;
  link.address = LinkAddress(fido::NextWord(value), main);
  link.password = fido::NextWord(value);
  // File names are appended to the directory, so it must end in a separator.
  link.outboundDir = fido::WithBackslash(fido::NextWord(value));
  link.compression = fido::CutTo(fido::NextWord(value), kMaxCompression);
  link.name = value;
  return link;
}

UplinkEntry ParseUplinkLine(std::string value, const MainConfig& main) {
  UplinkEntry uplink;
  uplink.present = true;
  uplink.address = LinkAddress(fido::NextWord(value), main);
  uplink.password = fido::NextWord(value);
  uplink.name = value;
  return uplink;
}

// "!TICKET number name": without a space the whole value is the addressee and there is no report.
void ParseTicketLine(const std::string& value, MainConfig& main) {
  size_t space = fido::FirstCharPos(' ', value);
  if (space == 0) {
    main.reportArea = 0;
    main.reportTo = value;
    return;
  }
  main.reportArea = static_cast<uint16_t>(ConfigNumber(fido::LeftOf(value, space)));
  main.reportTo = fido::RightOf(value, space);
}

void ApplyDirective(const std::string& tag, const std::string& value, Configuration& config) {
  MainConfig& main = config.main;
  if (tag == "!ADDRESS") {
    fido::ParseAddr(value, main.mainAddress);
  } else if (tag == "!NETMAIL") {
    main.netmailDir = value;
  } else if (tag == "!DIZ") {
    main.useDiz = value != "OFF";
  } else if (tag == "!LDESC") {
    main.longDescriptions = value != "OFF";
  } else if (tag == "!CRC") {
    main.checkCrc = value != "OFF";
  } else if (tag == "!VERIFY") {
    main.verifyCopy = value != "OFF";
  } else if (tag == "!SECURE") {
    main.secure = value != "OFF";
  } else if (tag == "!ORPHAN") {
    if (value == "KILL") main.killOrphans = true;
  } else if (tag == "!UNKNOWN") {
    if (value == "KILL") main.killUnknown = true;
  } else if (tag == "!ALLTICS") {
    main.allticsMask = fido::CutTo(value, kMaxAllticsMask);
  } else if (tag == "!TICKET") {
    ParseTicketLine(value, main);
  } else if (tag == "!LINK") {
    config.links.push_back(ParseLinkLine(value, main));
  } else if (tag == "!UPLINK") {
    main.uplink = ParseUplinkLine(value, main);
  }
  // Other directives belong to newer or older versions of the file and are passed over.
}

FileEcho ParseAreaLine(const std::string& tag, std::string value, const MainConfig& main) {
  FileEcho echo;
  echo.tag = tag;
  while (!value.empty()) {
    std::string word = fido::NextWord(value);
    if (word == "KILL" || word == "kill") {
      echo.areaNumber = FileEcho::kKillArea;
    } else if (!word.empty() && word[0] == '@') {
      // Slots beyond the last one are dropped, as the record has no room for them.
      if (echo.links.size() < kMaxEchoLinks)
        echo.links.push_back(LinkAddress(word.substr(1), main));
    } else {
      echo.areaNumber = static_cast<int16_t>(ConfigNumber(word));
    }
  }
  return echo;
}

void ApplyLine(const std::string& line, Configuration& config) {
  size_t space = fido::FirstCharPos(' ', line);
  std::string tag = fido::CutTo(fido::LeftOf(line, space), kMaxTagLength);
  std::string value = fido::StripBoth(fido::RightOf(line, space));
  if (!tag.empty() && tag[0] == '!')
    ApplyDirective(tag, value, config);
  else
    config.fileEchoes.push_back(ParseAreaLine(tag, value, config.main));
}

}  // namespace

Configuration ReadConfiguration(dos::TextReader& reader, const std::string& path) {
  Configuration config;
  bool haveInbound = false;
  std::string line;
  while (reader.ReadLine(line, kMaxConfigLine)) {
    fido::ReleaseTimeSlice();
    if (line.empty() || line[0] == ';') continue;
    if (!haveInbound) {
      config.main.inboundDir = line;
      haveInbound = true;
    } else {
      ApplyLine(line, config);
    }
  }
  dos::ThrowIfError(reader.Error(), "read", path);
  // Without an inbound line the inbound is the root, as a lone separator.
  if (config.main.inboundDir.empty()) config.main.inboundDir.push_back('\\');
  fido::AddBackslash(config.main.inboundDir);
  return config;
}

Configuration LoadConfiguration(const std::string& path) {
  dos::TextReader reader;
  dos::ThrowIfError(reader.Open(path), "open", path);
  Configuration config = ReadConfiguration(reader, path);
  reader.Close();
  return config;
}

FileEcho FindFileEcho(const Configuration& config, const std::string& area) {
  for (const FileEcho& echo : config.fileEchoes)
    if (fido::MatchPattern(area, echo.tag)) return echo;
  return FileEcho{};
}

const LinkEntry* FindLink(const Configuration& config, const fido::FidoAddress& address) {
  for (const LinkEntry& link : config.links)
    if (fido::CompareAddr(link.address, address) == 0) return &link;
  return nullptr;
}

std::string LinkPassword(const Configuration& config, const fido::FidoAddress& address) {
  const LinkEntry* link = FindLink(config, address);
  return link != nullptr ? link->password : std::string();
}

std::string LinkName(const Configuration& config, const fido::FidoAddress& address) {
  const LinkEntry* link = FindLink(config, address);
  return link != nullptr ? link->name : std::string();
}

std::string LinkOutboundDir(const Configuration& config, const fido::FidoAddress& address) {
  const LinkEntry* link = FindLink(config, address);
  return link != nullptr ? link->outboundDir : std::string();
}

}  // namespace pelk
