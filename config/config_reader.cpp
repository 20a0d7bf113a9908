#include "config/config_reader.h"

#include "dos/errors.h"
#include "dos/path.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "fidoutil/time_slice.h"
#include "fidoutil/words.h"

namespace config {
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
  link.outboundDir = fido::NextWord(value);
  link.compression = fido::CutTo(fido::NextWord(value), kCompressionWidth);
  link.name = value;
  return link;
}

// "!UPLINK address password robot-name"; words after the name are passed over.
UplinkEntry ParseUplinkLine(std::string value, const MainConfig& main) {
  UplinkEntry uplink;
  uplink.present = true;
  uplink.address = LinkAddress(fido::NextWord(value), main);
  uplink.password = fido::NextWord(value);
  uplink.robotName = fido::NextWord(value);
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

// "!BSO outbound-root [flavour]": a flavour the reader does not know leaves hold.
void ParseBsoLine(std::string value, MainConfig& main) {
  main.bsoRoot = fido::NextWord(value);
  const char letter = FlavourLetter(fido::NextWord(value));
  main.bsoFlavour = letter != 0 ? letter : kHoldFlavour;
}

void ApplyDirective(const std::string& tag, const std::string& value, MainConfig& main) {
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
    main.allticsMask = fido::CutTo(value, kAllticsMaskWidth);
  } else if (tag == "!TICKET") {
    ParseTicketLine(value, main);
  } else if (tag == "!UPLINK") {
    main.uplink = ParseUplinkLine(value, main);
  } else if (tag == "!BSO") {
    ParseBsoLine(value, main);
  }
  // Other directives belong to newer or older versions of the file and are passed over.
}

FileEcho ParseAreaLine(const std::string& tag, std::string value, const MainConfig& main) {
  FileEcho echo;
  echo.tag = fido::CutTo(tag, kTagWidth);
  while (!value.empty()) {
    std::string word = fido::NextWord(value);
    if (word == "KILL" || word == "kill") {
      echo.areaNumber = FileEcho::kKillArea;
    } else if (!word.empty() && word[0] == '@') {
      echo.links.push_back(LinkAddress(word.substr(1), main));
    } else {
      echo.areaNumber = ConfigNumber(word);
    }
  }
  return echo;
}

// A line after the inbound line that is neither blank nor a comment. The tag is what stands before
// the first blank: a line with no blank, one beginning with a blank and one whose first blank is
// its last character have none.
void ApplyLine(const std::string& line, Configuration& config) {
  size_t space = fido::FirstCharPos(' ', line);
  std::string tag = fido::LeftOf(line, space);
  std::string value = fido::StripBoth(fido::RightOf(line, space));
  if (tag.empty()) {
    config.keptLines.push_back(line);
  } else if (tag == "!LINK") {
    // The writer gives links from the list, so a request can change them.
    config.links.push_back(ParseLinkLine(value, config.main));
  } else if (tag[0] == '!') {
    config.keptLines.push_back(line);
    ApplyDirective(tag, value, config.main);
  } else {
    config.fileEchoes.push_back(ParseAreaLine(tag, value, config.main));
  }
}

bool IsBlankLine(const std::string& line) {
  return line.find_first_not_of(' ') == std::string::npos;
}

bool IsComment(const std::string& line) { return !line.empty() && line[0] == ';'; }

}  // namespace

Configuration ReadConfiguration(dos::TextReader& reader) {
  Configuration config;
  bool haveInbound = false;
  std::string line;
  while (reader.ReadLine(line, kMaxLineLength)) {
    fido::ReleaseTimeSlice();
    if (!haveInbound && (line.empty() || IsComment(line))) {
      config.commentLines.push_back(line);
    } else if (!haveInbound) {
      config.main.inboundDir = line;
      haveInbound = true;
    } else if (IsComment(line)) {
      config.commentLines.push_back(line);
    } else if (!IsBlankLine(line)) {
      ApplyLine(line, config);
    }
  }
  dos::ThrowIfError(reader.Error());
  // Without an inbound line the inbound is the root, as a lone separator.
  std::string& inbound = config.main.inboundDir;
  if (!dos::EndsWithSeparator(inbound)) inbound += dos::SeparatorOf(inbound);
  return config;
}

Configuration LoadConfiguration(const std::string& path) {
  dos::TextReader reader;
  dos::ThrowIfError(reader.Open(path));
  Configuration config = ReadConfiguration(reader);
  (void)reader.Close();
  return config;
}

}  // namespace config
