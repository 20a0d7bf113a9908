#include "config/config_reader.h"

#include <string_view>
#include <utility>

#include "dos/errors.h"
#include "dos/fsops.h"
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
  link.outboundAsWritten = fido::NextWord(value);
  link.outboundDir = link.outboundAsWritten;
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

// The keywords of the file. A "!" tag that is none of them is kept for the writer and reported.
constexpr std::string_view kKeywords[] = {
    "!ADDRESS", "!NETMAIL", "!DIZ",     "!LDESC",  "!CRC",    "!VERIFY", "!SECURE",
    "!ORPHAN",  "!UNKNOWN", "!ALLTICS", "!TICKET", "!UPLINK", "!LINK",  "!BSO",
    "!SHARECOPIES"};

bool IsKeyword(const std::string& tag) {
  for (std::string_view keyword : kKeywords)
    if (tag == keyword) return true;
  return false;
}

// A text the sysop meant as a folder: it holds a separator or begins with a drive.
bool LooksLikeFolder(const std::string& text) {
  return text.find_first_of("/\\") != std::string::npos || dos::IsAnchored(text);
}

// What the reader finds wrong, each problem naming the file and the line.
class Problems {
 public:
  Problems(ConfigProblems* problems, std::string name)
      : problems_(problems), name_(std::move(name)) {}
  void SetLine(int number) { line_ = number; }
  void Warn(const std::string& text) { Add(false, Where() + text); }
  void Stop(const std::string& text) { Add(true, Where() + text); }
  void StopForFile(const std::string& text) { Add(true, name_ + ": " + text); }

 private:
  std::string Where() const { return name_ + " line " + std::to_string(line_) + ": "; }
  void Add(bool stops, const std::string& text) {
    if (problems_ != nullptr) problems_->push_back({stops, text});
  }
  ConfigProblems* problems_;
  std::string name_;
  int line_ = 0;
};

// A switch is on unless its value is OFF; a value that is neither word is most likely a typing
// mistake ("!DIZ OF"), taken as on all the same.
bool SwitchValue(const std::string& tag, const std::string& value, Problems& problems) {
  if (value != "ON" && value != "OFF") {
    problems.Warn(tag + " " + value + " is neither ON nor OFF (taken as ON)");
  }
  return value != "OFF";
}

bool KillValue(const std::string& tag, const std::string& value, Problems& problems) {
  if (value != "KILL") problems.Warn(tag + " " + value + " is not KILL (ignored)");
  return value == "KILL";
}

// "2:280/1": the zone and the net are part of it, since nothing before it gives them.
void ParseMainAddress(const std::string& value, MainConfig& main, Problems& problems) {
  const bool whole = value.find(':') != std::string::npos && value.find('/') != std::string::npos;
  if (!fido::ParseAddr(value, main.mainAddress) || !whole) {
    problems.Stop("!ADDRESS " + value + " is no address; write it as ZONE:NET/NODE (2:280/1)");
  }
}

// "!BSO outbound-root [flavour]": a flavour the reader does not know is warned of and leaves hold.
void ParseBsoLine(std::string value, MainConfig& main, Problems& problems) {
  main.bsoRoot = fido::NextWord(value);
  const std::string flavour = fido::NextWord(value);
  const char letter = FlavourLetter(flavour);
  if (!flavour.empty() && letter == 0) {
    problems.Warn("!BSO flavour " + flavour +
                  " is none of hold, normal, crash, direct, immediate (taken as hold)");
  }
  main.bsoFlavour = letter != 0 ? letter : kHoldFlavour;
}

void ApplyDirective(const std::string& tag, const std::string& value, MainConfig& main,
                    Problems& problems) {
  if (tag == "!ADDRESS") {
    ParseMainAddress(value, main, problems);
  } else if (tag == "!NETMAIL") {
    main.netmailDir = value;
  } else if (tag == "!DIZ") {
    main.useDiz = SwitchValue(tag, value, problems);
  } else if (tag == "!LDESC") {
    main.longDescriptions = SwitchValue(tag, value, problems);
  } else if (tag == "!CRC") {
    main.checkCrc = SwitchValue(tag, value, problems);
  } else if (tag == "!VERIFY") {
    main.verifyCopy = SwitchValue(tag, value, problems);
  } else if (tag == "!SECURE") {
    main.secure = SwitchValue(tag, value, problems);
  } else if (tag == "!SHARECOPIES") {
    main.shareCopies = SwitchValue(tag, value, problems);
  } else if (tag == "!ORPHAN") {
    if (KillValue(tag, value, problems)) main.killOrphans = true;
  } else if (tag == "!UNKNOWN") {
    if (KillValue(tag, value, problems)) main.killUnknown = true;
  } else if (tag == "!ALLTICS") {
    main.allticsMask = fido::CutTo(value, kAllticsMaskWidth);
  } else if (tag == "!TICKET") {
    ParseTicketLine(value, main);
  } else if (tag == "!UPLINK") {
    main.uplink = ParseUplinkLine(value, main);
  } else if (tag == "!BSO") {
    ParseBsoLine(value, main, problems);
  } else {
    // Kept for the writer, as a newer version of the file may know it.
    const bool tab = tag.find('\t') != std::string::npos;
    problems.Warn("unknown keyword " + tag +
                  (tab ? " (a tab is no blank; ignored)" : " (ignored)"));
  }
}

// The fields go by position, so a left-out password shifts the folder into its place ("!LINK
// 2:280/3 /out/3/ TIC Jan"): such a line is refused rather than read as something else.
void CheckLinkLine(const std::string& line, const LinkEntry& link, Problems& problems) {
  const std::string fields = "; the fields are !LINK ADDRESS PASSWORD OUTBOUND COMPRESSION NAME";
  if (LooksLikeFolder(link.password)) {
    problems.Stop(line + ": the password " + link.password + " looks like a folder" + fields);
  } else if (link.outboundAsWritten.empty()) {
    problems.Stop(line + ": no outbound folder" + fields);
  } else if (!LooksLikeFolder(link.outboundAsWritten)) {
    problems.Stop(line + ": the outbound " + link.outboundAsWritten +
                  " is no folder (write a folder with its separator, " + link.outboundAsWritten +
                  "/)" + fields);
  }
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
std::string TagOf(const std::string& line) {
  return fido::LeftOf(line, fido::FirstCharPos(' ', line));
}

void ApplyLine(const std::string& line, Configuration& config, Problems& problems) {
  const std::string tag = TagOf(line);
  const std::string value = fido::StripBoth(fido::RightOf(line, fido::FirstCharPos(' ', line)));
  if (tag.empty()) {
    config.keptLines.push_back(line);
    if (line[0] == '!') {
      std::string rest = line;
      const std::string keyword = fido::NextWord(rest);
      problems.Warn(IsKeyword(keyword) ? keyword + " has no value (ignored)"
                                       : "unknown keyword " + keyword + " (ignored)");
    }
  } else if (tag == "!LINK") {
    // The writer gives links from the list, so a request can change them.
    config.links.push_back(ParseLinkLine(value, config.main));
    CheckLinkLine(line, config.links.back(), problems);
  } else if (tag[0] == '!') {
    config.keptLines.push_back(line);
    ApplyDirective(tag, value, config.main, problems);
  } else {
    config.fileEchoes.push_back(ParseAreaLine(tag, value, config.main));
  }
}

bool IsBlankLine(const std::string& line) {
  return line.find_first_not_of(' ') == std::string::npos;
}

bool IsComment(const std::string& line) { return !line.empty() && line[0] == ';'; }

// "/", "\\", "C:\\": separators alone, after a drive or not.
bool IsRootFolder(const std::string& path) {
  const size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  return path.find_first_not_of("/\\", drive) == std::string::npos;
}

// The first line that is not a comment names the folder the mailer leaves files in; pelk scans
// it and deletes what it has done with, so a line that names no folder of its own is refused.
void CheckInbound(const std::string& line, int number, Problems& problems) {
  const std::string fix = "; the first line that is not a comment names the inbound folder";
  if (number == 0) {
    problems.StopForFile("no inbound line" + fix);
    return;
  }
  problems.SetLine(number);
  if (IsBlankLine(line)) {
    problems.Stop("the inbound line is blank" + fix);
  } else if (IsRootFolder(line)) {
    problems.Stop("the inbound " + line + " is a root folder; name the folder the mailer leaves " +
                  "files and tickets in");
  } else if (line[0] == '!') {
    problems.Stop("the inbound line is the keyword line " + line + fix);
  }
}

// A relative path as written is taken from `folder`; the empty text stays empty.
void TakeFrom(const std::string& folder, std::string& path) {
  if (!path.empty() && !dos::IsAnchored(path)) path = folder + path;
}

// The folders of the run, taken once from the folder that holds the file, for no later step to
// depend on the current folder (pelk never changes it; mirt may be started anywhere).
void TakePathsFrom(const std::string& folder, Configuration& config) {
  TakeFrom(folder, config.main.inboundDir);
  TakeFrom(folder, config.main.netmailDir);
  for (LinkEntry& link : config.links) TakeFrom(folder, link.outboundDir);
  TakeFrom(folder, config.main.bsoRoot);
}

// The folder of the file as a path that means the same from any current folder.
std::string FolderOf(const std::string& path) {
  std::string folder = dos::DirectoryPart(path);
  if (folder.empty()) {
    dos::ThrowIfError(dos::CurrentDir(folder));
  } else {
    dos::ThrowIfError(dos::AnchoredPath(folder, folder));
  }
  return folder;
}

}  // namespace

Configuration ReadConfiguration(dos::TextReader& reader, ConfigProblems* problems,
                                const std::string& name) {
  Configuration config;
  Problems found(problems, name);
  int lineNumber = 0;
  int inboundLine = 0;
  bool haveAddress = false;
  std::string line;
  while (reader.ReadLine(line, kMaxLineLength)) {
    fido::ReleaseTimeSlice();
    found.SetLine(++lineNumber);
    if (inboundLine == 0 && (line.empty() || IsComment(line))) {
      config.commentLines.push_back(line);
    } else if (inboundLine == 0) {
      config.main.inboundDir = line;
      inboundLine = lineNumber;
    } else if (IsComment(line)) {
      config.commentLines.push_back(line);
    } else if (!IsBlankLine(line)) {
      haveAddress = haveAddress || TagOf(line) == "!ADDRESS";
      ApplyLine(line, config, found);
    }
  }
  dos::ThrowIfError(reader.Error());
  CheckInbound(config.main.inboundDir, inboundLine, found);
  if (!haveAddress) {
    found.StopForFile("no !ADDRESS line; add one with this system's address (!ADDRESS 2:280/1)");
  }
  // Without an inbound line the inbound is the root, as a lone separator.
  std::string& inbound = config.main.inboundDir;
  if (!dos::EndsWithSeparator(inbound)) inbound += dos::SeparatorOf(inbound);
  config.main.inboundAsWritten = inbound;
  return config;
}

Configuration LoadConfiguration(const std::string& path, ConfigProblems& problems) {
  dos::TextReader reader;
  dos::ThrowIfError(reader.Open(path));
  Configuration config = ReadConfiguration(reader, &problems, path);
  (void)reader.Close();
  TakePathsFrom(FolderOf(path), config);
  return config;
}

}  // namespace config
