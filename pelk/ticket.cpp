#include "pelk/ticket.h"

#include "dos/errors.h"
#include "dos/file.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "fidoutil/words.h"

namespace pelk {
namespace {

constexpr size_t kReadBlock = 64 * 1024;

bool SameIgnoringCase(const std::string& a, const char* b) {
  return fido::UpperText(a) == fido::UpperText(b);
}

// Lines some ticket writers add that carry nothing for the reader by first letter.
bool IsIgnoredKeyword(const std::string& keyword) {
  return keyword == "Created" || keyword == "From" || keyword == "AreaDesc" ||
         keyword == "Areadesc";
}

void ReadDescLine(const std::string& value, TicketInfo& ticket) {
  ticket.shortDesc = fido::CutTo(value, kMaxShortDesc);
  if (ticket.longDescSeen) return;
  ticket.descLines.assign(1, fido::CutTo(value, kMaxDescLine));
}

void ReadLongDescLine(const std::string& value, TicketInfo& ticket) {
  if (!ticket.longDescSeen) {
    ticket.descLines.clear();
    ticket.longDescSeen = true;
  }
  if (ticket.descLines.size() < kMaxDescLines)
    ticket.descLines.push_back(fido::CutTo(value, kMaxDescLine));
}

// Keywords are known by their first letter in any case (and the second for Seenby). File names
// come from the whole line, the other values from the line cut to kMaxTicketLine.
void ReadKeywordLine(const std::string& keyword, const std::string& value,
                     const std::string& wholeValue, const config::MainConfig& config,
                     TicketInfo& ticket) {
  switch (fido::UpperChar(keyword[0])) {
    case 'A':
      ticket.area = fido::CutTo(value, kMaxTicketArea);
      break;
    case 'C':
      ticket.crc = fido::HexValue(value);
      break;
    case 'D':
      ReadDescLine(value, ticket);
      break;
    case 'F':
      ticket.fileName = fido::CutTo(wholeValue, kMaxTicketFileName);
      break;
    case 'L':
      if (config.longDescriptions) ReadLongDescLine(value, ticket);
      break;
    case 'R':
      ticket.replaces = fido::CutTo(wholeValue, kMaxReplaces);
      break;
    case 'S':
      if (keyword.size() > 1 && fido::UpperChar(keyword[1]) == 'E') {
        fido::FidoAddress address = config.mainAddress;
        fido::ParseAddr(value, address);
        ticket.seenBy.InsertSorted(address);
      }
      break;
    default:
      break;
  }
}

}  // namespace

TicketInfo ReadTicketFrom(dos::TextReader& reader, const config::MainConfig& config) {
  TicketInfo ticket;
  bool havePassword = false;
  std::string whole;
  while (reader.ReadLine(whole, kMaxReadLine)) {
    if (ticket.lines.size() < kMaxCarriedLines) {
      ticket.lines.push_back(fido::CutTo(whole, kMaxCarriedLine));
    }
    const std::string line = fido::CutTo(whole, kMaxTicketLine);
    size_t space = fido::FirstCharPos(' ', line);
    std::string keyword = fido::CutTo(fido::LeftOf(line, space), kMaxTicketKeyword);
    if (keyword.empty()) continue;
    std::string value = fido::RightOf(line, space);
    // The sender and password are kept for the check of who sent the ticket; the first of each
    // counts.
    if (!ticket.hasSender && SameIgnoringCase(keyword, "From")) {
      ticket.sender = config.mainAddress;
      fido::ParseAddr(value, ticket.sender);
      ticket.hasSender = true;
    }
    if (!havePassword && SameIgnoringCase(keyword, "Pw")) {
      ticket.password = value;
      havePassword = true;
    }
    // Every system that handles a ticket adds its Path line: the last one tells who wrote it.
    if (SameIgnoringCase(keyword, "Path")) {
      std::string rest = value;
      ticket.lastPathAddress = config.mainAddress;
      fido::ParseAddr(fido::NextWord(rest), ticket.lastPathAddress);
      ticket.hasPath = true;
    }
    if (IsIgnoredKeyword(keyword)) continue;
    ReadKeywordLine(keyword, value, fido::RightOf(whole, space), config, ticket);
  }
  return ticket;
}

TicketInfo ReadTicket(const std::string& path, const config::MainConfig& config) {
  // A ticket is small: one block read holds the whole of it, and the lines are taken apart in
  // memory. One that fills the block is read as a stream instead, so a huge one is never held
  // whole.
  std::string bytes(kReadBlock, '\0');
  size_t got = 0;
  {
    dos::File file;
    dos::ThrowIfError(file.Open(path, dos::Access::kRead));
    dos::ThrowIfError(file.Read(bytes.data(), kReadBlock, got));
  }
  dos::TextReader reader;
  if (got < kReadBlock) {
    bytes.resize(got);
    reader.OpenBytes(std::move(bytes));
    return ReadTicketFrom(reader, config);
  }
  dos::ThrowIfError(reader.Open(path));
  TicketInfo ticket = ReadTicketFrom(reader, config);
  dos::ThrowIfError(reader.Error());
  return ticket;
}

}  // namespace pelk
