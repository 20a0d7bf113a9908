#include "pelk/ticket.h"

#include "dos/errors.h"
#include "dos/file.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "fidoutil/words.h"
#include "pelk/ticket_keyword.h"

namespace pelk {
namespace {

constexpr size_t kReadBlock = 64 * 1024;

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

// File names come from the whole line, the other values from the line cut to kMaxTicketLine.
// The sender and password are kept for the check of who sent the ticket; the first of each
// counts. Keywords pelk has no use for are only passed on.
void ReadKeywordLine(TicketKeyword keyword, const std::string& value,
                     const std::string& wholeValue, const config::MainConfig& config,
                     bool& havePassword, TicketInfo& ticket) {
  switch (keyword) {
    case TicketKeyword::kArea:
      ticket.area = fido::CutTo(value, kMaxTicketArea);
      break;
    case TicketKeyword::kCrc:
      ticket.crc = fido::HexValue(value);
      break;
    case TicketKeyword::kDesc:
      ReadDescLine(value, ticket);
      break;
    case TicketKeyword::kFile:
      ticket.fileName = fido::CutTo(wholeValue, kMaxTicketFileName);
      break;
    case TicketKeyword::kLongDesc:
      if (config.longDescriptions) ReadLongDescLine(value, ticket);
      break;
    case TicketKeyword::kReplaces:
      ticket.replaces = fido::CutTo(wholeValue, kMaxReplaces);
      break;
    case TicketKeyword::kSeenby: {
      fido::FidoAddress address = config.mainAddress;
      fido::ParseAddr(value, address);
      ticket.seenBy.InsertSorted(address);
      break;
    }
    case TicketKeyword::kFrom:
      if (ticket.hasSender) break;
      ticket.sender = config.mainAddress;
      fido::ParseAddr(value, ticket.sender);
      ticket.hasSender = true;
      break;
    case TicketKeyword::kPw:
      if (havePassword) break;
      ticket.password = value;
      havePassword = true;
      break;
    case TicketKeyword::kPath: {
      // Every system that handles a ticket adds its Path line: the last one tells who wrote it.
      std::string rest = value;
      ticket.lastPathAddress = config.mainAddress;
      fido::ParseAddr(fido::NextWord(rest), ticket.lastPathAddress);
      ticket.hasPath = true;
      break;
    }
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
    std::string word = fido::CutTo(fido::LeftOf(line, space), kMaxTicketKeyword);
    if (word.empty()) continue;
    const TicketKeyword keyword = KeywordOf(word);
    if (!RewrittenForLinks(keyword) && ticket.passedOn.size() < kMaxCarriedLines) {
      // A long name is kept whole, as File is: a name cut short names another file.
      ticket.passedOn.push_back(keyword == TicketKeyword::kLongName
                                    ? whole
                                    : fido::CutTo(whole, kMaxCarriedLine));
    }
    ReadKeywordLine(keyword, fido::RightOf(line, space), fido::RightOf(whole, space), config,
                    havePassword, ticket);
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
