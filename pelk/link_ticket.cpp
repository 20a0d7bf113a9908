#include "pelk/link_ticket.h"

#include <utility>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "fidoutil/address.h"
#include "fidoutil/date_time.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "pelk/path_date.h"

namespace pelk {

namespace {

constexpr uint32_t kSecondsPerDay = 86400;

// Whether the text before the line's first blank is the keyword (given in upper case), in any
// case.
bool HasKeyword(const std::string& line, const char* upperKeyword) {
  return fido::UpperText(fido::LeftOf(line, fido::FirstCharPos(' ', line))) == upperKeyword;
}

size_t FindKeyword(const std::vector<std::string>& lines, size_t from, const char* upperKeyword) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (HasKeyword(lines[i], upperKeyword)) return i;
  }
  return lines.size();
}

// Copies the block of lines with the keyword that begins at or after `cursor` and moves the
// cursor past it. Without such a block the cursor stays, so a missing Origin or Path does not
// cost the blocks after it.
void CarryBlock(const std::vector<std::string>& lines, size_t& cursor, const char* upperKeyword,
                std::string& out) {
  size_t i = FindKeyword(lines, cursor, upperKeyword);
  if (i == lines.size()) return;
  while (i < lines.size() && HasKeyword(lines[i], upperKeyword)) out += lines[i++] + "\r\n";
  cursor = i;
}

void AddLine(std::string& out, const std::string& line) { out += line + "\r\n"; }

// The ticket written whole before it takes a name: a run stopped while it is written leaves no
// cut ticket under a ticket's name for the mailer or the archiver to send, and two runs never
// write into one file. Where the file system cannot make a file without a name, what a stopped
// run left under a temporary name is removed by the next run; the received file is still in the
// inbound, so that run writes the ticket again.
dos::File WriteWholeTicket(const std::string& directory, const std::string& text) {
  dos::File file;
  dos::ThrowIfError(file.CreateUnpublished(directory));
  dos::ThrowIfError(file.Write(text.data(), text.size()));
  return file;
}

}  // namespace

uint32_t TicketNumberAt(const fido::DateTimeRec& t) {
  return t.hour * 3600u + t.min * 60u + t.sec + kSecondsPerDay * (t.day % 10u);
}

std::string TicketFileName(uint32_t number, const std::string& extension) {
  return "PE" + fido::ZeroPad(number, 6) + extension;
}

std::string LinkTicketText(const config::MainConfig& config, const TicketInfo& ticket,
                           const std::string& password, const config::FileEcho& echo,
                           const fido::ClockReading& now) {
  const std::vector<std::string>& received = ticket.lines;
  const std::string self = fido::AddrToText(config.mainAddress);
  std::string out;
  AddLine(out, "Area " + ticket.area);
  size_t cursor = 0;
  const size_t origin = FindKeyword(received, 0, "ORIGIN");
  if (origin < received.size()) {
    AddLine(out, received[origin]);
    cursor = origin + 1;
  }
  AddLine(out, "From " + self);
  AddLine(out, "File " + ticket.fileName);
  if (ticket.replaces != ticket.fileName) AddLine(out, "Replaces " + ticket.replaces);
  AddLine(out, "Desc " + ticket.shortDesc);
  if (ticket.longDescSeen) {
    for (const std::string& line : ticket.descLines) AddLine(out, "LDesc " + line);
  }
  AddLine(out, "Crc " + fido::HexText8(ticket.crc));
  AddLine(out, "Created by Pelk 2.0");
  CarryBlock(received, cursor, "PATH", out);
  AddLine(out, "Path " + self + " " +
                   fido::NumberText(fido::PackedToUnix(fido::PackTime(now.dateTime))) + " " +
                   PathDateText(now));
  CarryBlock(received, cursor, "SEENBY", out);
  if (!ticket.seenBy.Contains(config.mainAddress)) AddLine(out, "Seenby " + self);
  for (const fido::FidoAddress& link : echo.links) {
    if (!ticket.seenBy.Contains(link)) AddLine(out, "Seenby " + fido::AddrToText(link));
  }
  AddLine(out, "Pw " + password);
  for (const std::string& line : ticket.passedOn) AddLine(out, line);
  return out;
}

std::string LinkTicketNames::CreateTicketFile(const std::string& directory,
                                              const std::string& extension,
                                              const fido::DateTimeRec& now,
                                              const std::string& text,
                                              dos::CommitBatch& commits,
                                              const TicketNameAnnouncer& announce) {
  uint32_t number = TicketNumberAt(now);
  auto last = lastNumber_.find(directory);
  // Numbers given out in this run at or ahead of the clock are used up; start behind them.
  if (last != lastNumber_.end() &&
      (last->second + kTicketNumberCycle - number) % kTicketNumberCycle < kSecondsPerDay) {
    number = (last->second + 1) % kTicketNumberCycle;
  }
  const bool held = extension == kHeldTicketExtension;
  dos::File ticketFile = WriteWholeTicket(directory, text);
  for (uint32_t tries = 0; tries < kTicketNumberCycle;
       ++tries, number = (number + 1) % kTicketNumberCycle) {
    if (held && dos::Exists(directory + TicketFileName(number, kLinkTicketExtension))) continue;
    const std::string path = directory + TicketFileName(number, extension);
    if (announce) {
      // The name announced must be free, so that a ticket found under it later is this one.
      if (dos::Exists(path)) continue;
      announce(path);
    }
    // Publishing never replaces, so a name that is taken (in any case) fails it and needs no
    // look beforehand; a ticket of that name made meanwhile keeps its name.
    const dos::Status published = ticketFile.Publish(path);
    if (published.Code() == dos::kAccessDenied && dos::Exists(path)) continue;
    dos::ThrowIfError(published);
    lastNumber_[directory] = number;
    if (const dos::Status added = commits.Add(std::move(ticketFile)); !added.Ok()) {
      // Not to be sent unless it is durable: the run stops and writes it again.
      (void)dos::Delete(path);
      dos::ThrowIfError(added);
    }
    return path;
  }
  throw dos::IoError(dos::kFileExists, "create", directory + "PE??????" + extension);
}

std::string WriteLinkTicket(LinkTicketNames& names, const config::MainConfig& config,
                            const TicketInfo& ticket, const std::string& targetDir,
                            const std::string& password, bool held, const config::FileEcho& echo,
                            const fido::ClockReading& now, dos::CommitBatch& commits,
                            const TicketNameAnnouncer& announce) {
  const std::string text = LinkTicketText(config, ticket, password, echo, now);
  return names.CreateTicketFile(targetDir, held ? kHeldTicketExtension : kLinkTicketExtension,
                                now.dateTime, text, commits, announce);
}

}  // namespace pelk
