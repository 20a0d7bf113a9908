#include "mirt/config_image.h"

#include "dos/errors.h"
#include "dos/path.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "fidoutil/words.h"

namespace mirt {
namespace {

// The split of every configuration line: the text before its first blank, and what follows it.
// As in pelk's reader, a line with no blank, one beginning with a blank, and one whose first
// blank is its last character have no head.
struct LineSplit {
  std::string head;
  std::string rest;
};

LineSplit SplitAtFirstBlank(const std::string& line) {
  size_t blank = fido::FirstCharPos(' ', line);
  return {fido::LeftOf(line, blank), fido::RightOf(line, blank)};
}

bool IsBlankLine(const std::string& line) {
  return line.find_first_not_of(' ') == std::string::npos;
}

// Link and area addresses take a missing zone and net from the own address as read so far.
fido::FidoAddress AddressOverOwn(const std::string& text, const fido::FidoAddress& own) {
  fido::FidoAddress address = own;
  fido::ParseAddr(text, address);
  return address;
}

LinkEntry ParseLinkValue(const std::string& value, const fido::FidoAddress& own) {
  std::string words = fido::StripBoth(value);
  LinkEntry link;
  link.address = AddressOverOwn(fido::NextWord(words), own);
  link.password = fido::NextWord(words);
  link.directory = fido::NextWord(words);
  link.compression = fido::CutTo(fido::NextWord(words), kCompressionWidth);
  link.name = words;
  return link;
}

UplinkEntry ParseUplinkValue(const std::string& value, const fido::FidoAddress& own) {
  std::string words = fido::StripBoth(value);
  UplinkEntry uplink;
  uplink.address = AddressOverOwn(fido::NextWord(words), own);
  uplink.password = fido::NextWord(words);
  uplink.robotName = fido::NextWord(words);
  return uplink;
}

// A line beginning with "!". Every one is kept as it stands but "!LINK" lines, which the rewrite
// writes from the link list.
void ReadKeywordLine(const std::string& line, ConfigImage& image) {
  LineSplit split = SplitAtFirstBlank(line);
  if (split.head == "!LINK") {
    image.links.push_back(ParseLinkValue(split.rest, image.ownAddress));
    return;
  }
  image.keywordLines.push_back(line);
  if (split.head == "!ADDRESS") {
    // Trimmed as pelk trims it: a trailing blank must not turn the node into 0.
    fido::ParseAddr(fido::StripBoth(split.rest), image.ownAddress);
  } else if (split.head == "!UPLINK") {
    image.uplink = ParseUplinkValue(split.rest, image.ownAddress);
  } else if (split.head == "!NETMAIL") {
    image.netmailPath = fido::StripBoth(split.rest);
  }
}

// Any other line: a file echo. A line without a tag defines nothing for pelk either; it is kept
// as it stands rather than rewritten into a different text.
void ReadAreaLine(const std::string& line, ConfigImage& image) {
  LineSplit split = SplitAtFirstBlank(line);
  if (split.head.empty()) {
    image.keywordLines.push_back(line);
    return;
  }
  FileEcho echo;
  echo.tag = fido::CutTo(split.head, kTagWidth);
  std::string words = fido::StripBoth(split.rest);
  while (!words.empty()) {
    std::string word = fido::NextWord(words);
    if (word == "KILL" || word == "kill") {
      echo.number = kKillMark;
    } else if (!word.empty() && word[0] == '@') {
      echo.links.push_back(AddressOverOwn(word.substr(1), image.ownAddress));
    } else {
      // The conversion pelk uses, so both programs read the same area number.
      fido::ParseNumber(word, echo.number);
    }
  }
  image.echoes.push_back(std::move(echo));
}

}  // namespace

int ReadConfigImage(dos::TextReader& reader, ConfigImage& image) {
  // Leading comments and empty lines up to the inbound line.
  std::string line;
  bool haveLine = false;
  while ((haveLine = reader.ReadLine(line, kConfigLineLength)) &&
         (line.empty() || line[0] == ';')) {
    image.commentLines.push_back(line);
  }
  if (reader.Error() != 0) return reader.Error();
  image.inboundLine = haveLine ? line : std::string();
  if (!dos::EndsWithSeparator(image.inboundLine)) {
    image.inboundLine += dos::SeparatorOf(image.inboundLine);
  }

  while (reader.ReadLine(line, kConfigLineLength)) {
    if (IsBlankLine(line)) continue;  // carries nothing; pelk skips empty lines too
    if (line[0] == ';') {
      image.commentLines.push_back(line);
    } else if (line[0] == '!') {
      ReadKeywordLine(line, image);
    } else {
      ReadAreaLine(line, image);
    }
  }
  return reader.Error();
}

void LoadConfigImage(const std::string& fileName, ConfigImage& image) {
  dos::TextReader reader;
  dos::ThrowIfError(reader.Open(fileName), "open", fileName);
  int error = ReadConfigImage(reader, image);
  reader.Close();
  dos::ThrowIfError(error, "read", fileName);
}

LinkEntry* FindLink(ConfigImage& image, const fido::FidoAddress& address) {
  for (LinkEntry& link : image.links) {
    if (fido::CompareAddr(link.address, address) == 0) return &link;
  }
  return nullptr;
}

}  // namespace mirt
