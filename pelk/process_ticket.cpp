#include "pelk/process_ticket.h"

#include <optional>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/path.h"
#include "fidoutil/address.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/number_text.h"
#include "fidoutil/text.h"
#include "pelk/description_from_diz.h"
#include "pelk/report_block.h"
#include "pelk/run_journal.h"
#include "pelk/same_folder.h"
#include "pelk/set_aside.h"
#include "pelk/ticket_auth.h"
#include "pelk/ticket_file_name.h"
#include "pelk/ticket_on_screen.h"
#include "ra/ra_data.h"

namespace pelk {

namespace {

constexpr const char* kRefusedSenderExtension = ".SEC";
constexpr const char* kBadFileNameExtension = ".BAD";

// A CRC-32 as tickets write it: eight upper-case hexadecimal digits.
std::string CrcText(uint32_t crc) { return fido::UpperText(fido::HexText8(crc)); }

}  // namespace

TicketProcessor::TicketProcessor(RunContext& ctx)
    : ctx_(ctx),
      outputs_(WorkerPool::ThreadsForThisRun()),
      fileBase_(ctx.log, ctx.screen),
      sender_(MakeFileSender(ctx, [&ctx](const std::string& line) { ctx.log.WriteLog("!! " + line); })) {}

void TicketProcessor::ProcessTicket(const std::string& ticketName) {
  // The last ticket's attaches are on their way to the disk with its files, or its failure stops
  // the run here.
  attaches_.Wait();
  if (ticketsInBatch_ >= kTicketsPerBatch) {
    BeforeFlush();
    batch_.Checkpoint();
    ticketsInBatch_ = 0;
  }
  ++ticketsInBatch_;
  const config::MainConfig& main = ctx_.config.main;
  Ticket t;
  t.name = ticketName;
  t.path = main.inboundDir + ticketName;
  ctx_.screen.ShowTicketName(ticketName);
  t.info = ReadTicket(t.path, main);
  ++ctx_.tally.read;
  ShowTicket(ctx_.screen, t.info);
  t.echo = FindFileEcho(ctx_.config, t.info.area);
  t.now = fido::Now();
  t.key = TicketKey(ticketName, fido::FileCrc32(t.path));
  if (const RunJournal::TicketState* state = ctx_.journal.Find(t.key); state && state->done) {
    ctx_.log.WriteLog("   >> " + ticketName + " was done with by a stopped run");
    if (state->deletesFile) batch_.DeleteAfterFlush(main.inboundDir + t.info.fileName);
    batch_.DeleteAfterFlush(t.path);
    return;
  }

  bool ownHeld = false;
  if (Refused(t, ownHeld)) return;
  if (t.info.replaces.empty()) t.info.replaces = t.info.fileName;
  const std::string& file = t.info.fileName;
  const std::string& area = t.info.area;
  t.receivedPath = main.inboundDir + file;

  // A file that an earlier ticket of this batch has done with is gone for this one.
  if (batch_.WillDelete(t.receivedPath)) Finish();
  // Opened once: its CRC and every copy are read from this handle.
  dos::File received;
  if (!received.Open(t.receivedPath, dos::Access::kRead).Ok()) {
    const std::string fate =
        main.killOrphans ? " is deleted, as !ORPHAN KILL says)" : " waits for it)";
    Notice("File " + file + " not found. (" + t.name + fate, "File " + file + " not found.");
    if (main.killOrphans) {
      batch_.DeleteAfterFlush(t.path);
    } else {
      ++ctx_.tally.kept;
    }
    return;
  }

  const int32_t number = t.echo.areaNumber;
  if (t.echo.links.empty()) {
    if (number == config::FileEcho::kKillArea) {
      Notice("Killing unwanted file " + file + " (" + area + ")", "Killed unwanted: " + file);
      DeleteReceived(t);
      return;
    }
    if (number == config::FileEcho::kNoArea) {
      const std::string fate = main.killUnknown ? "; deleted, as !UNKNOWN KILL says" : "";
      Notice(file + " uses undefined area " + area + " (add a line for " + area + " to PELK.CFG" +
                 fate + ")",
             "Undefined area : " + area);
      if (main.killUnknown) {
        DeleteReceived(t);
      } else {
        ++ctx_.tally.kept;
      }
      return;
    }
  }

  // An echo bound to an area FILES.RA does not list stays whole in the inbound: forwarding first
  // would send the file again on every run until the area exists.
  std::string areaDir;
  if (FilesIntoArea(t.echo)) {
    areaDir = ra::RaFileAreaDir(ctx_.ra, static_cast<uint16_t>(number));
    if (areaDir.empty()) {
      Notice("!! No file area " + fido::NumberText(number) + " for " + area + " (" + t.name +
                 " waits; add file area " + fido::NumberText(number) +
                 " to FILES.RA, or change the area number of " + area + " in PELK.CFG)",
             "!! No file area " + fido::NumberText(number) + " for " + area);
      ++ctx_.tally.kept;
      return;
    }
  }

  ctx_.log.WriteLog("   >> Processing " + file + " in " + area);
  ctx_.screen.ShowFileName(file);

  const std::vector<LinkSend> sends = LinksToSend(t, ownHeld);
  // With the inbound as the area's folder the received file is its own copy: it stays.
  const bool ownCopy = !areaDir.empty() && SameFolder(main.inboundDir, areaDir);
  if (!CopyReceived(t, received, ownCopy || areaDir.empty() ? "" : areaDir + file, sends)) return;

  ctx_.journal.Begin(t.key);
  ForwardToLinks(t, sends);

  if (number == config::FileEcho::kNoArea && !main.killUnknown) {
    LinkTicketFor(t, kHeldSlot, main.inboundDir, "", true);
    batch_.DeleteAfterFlush(t.path);
    Done(t, false);
  } else if (number == config::FileEcho::kNoArea || number == config::FileEcho::kKillArea) {
    DeleteReceived(t);
    Done(t, true);
  } else {
    ImportIntoFileArea(t, areaDir, ownCopy);
  }
}

void TicketProcessor::Finish() {
  attaches_.Wait();
  BeforeFlush();
  batch_.Flush();
  ticketsInBatch_ = 0;
}

std::string TicketProcessor::WrittenBefore(const Ticket& t, const std::string& slot) const {
  const RunJournal::TicketState* state = ctx_.journal.Find(t.key);
  if (state == nullptr) return "";
  const auto sent = state->sent.find(slot);
  if (sent == state->sent.end() || !fido::FileExists(sent->second)) return "";
  return sent->second;
}

std::string TicketProcessor::LinkTicketFor(const Ticket& t, const std::string& slot,
                                           const std::string& dir, const std::string& password,
                                           bool held) {
  std::string path = WrittenBefore(t, slot);
  if (!path.empty()) return path;
  path = WriteLinkTicket(ticketNames_, ctx_.config.main, t.info, dir, password, held, t.echo,
                         t.now, batch_.Commits(),
                         [&](const std::string& name) { ctx_.journal.Sent(t.key, slot, name); });
  batch_.Committed(path);
  return path;
}

void TicketProcessor::Done(const Ticket& t, bool deletesFile) {
  // A ticket done with is not forwarded again, so its requests to send must be written by then:
  // attaches as they are asked for, flow lines at least into pelk's own list.
  attaches_.Wait();
  sender_->Record(batch_.Commits());
  ctx_.journal.Done(t.key, deletesFile);
}

void TicketProcessor::BeforeFlush() {
  sender_->Deliver(batch_.Commits());
  if (ctx_.journal.TakeChanged()) batch_.Written(ctx_.journal.Path());
}

bool TicketProcessor::Refused(const Ticket& t, bool& ownHeld) {
  std::string reason;
  std::string hint;
  const char* extension = kRefusedSenderExtension;
  // A hatch of this system comes from no link: its record vouches for it.
  if (ctx_.config.main.secure && !ctx_.hatch.Vouches(t.key)) {
    const SenderCheck check = CheckTicketSender(ctx_.config, t.info, t.echo);
    ownHeld = check.ownHeldTicket;
    reason = check.reason;
    hint = check.hint;
  }
  if (reason.empty()) {
    reason = FileNameFault(t.info.fileName, t.echo);
    extension = kBadFileNameExtension;
  }
  if (reason.empty()) return false;
  const std::string aside = dos::NamePart(SetAsideTicket(t.path, extension));
  Notice("!! Bad ticket " + t.name + ": " + reason + " (set aside as " + aside +
             (hint.empty() ? "" : "; " + hint) + ")",
         "!! Bad ticket " + t.name + ": " + reason);
  ++ctx_.tally.refused;
  return true;
}

std::vector<TicketProcessor::LinkSend> TicketProcessor::LinksToSend(const Ticket& t,
                                                                    bool allSeen) const {
  std::vector<LinkSend> sends;
  for (const fido::FidoAddress& link : t.echo.links) {
    // A held ticket of our own names whatever seen-by it likes; it may send to nobody.
    if (allSeen || t.info.seenBy.Contains(link)) {
      sends.push_back({link, nullptr, "", ""});
      continue;
    }
    const config::LinkEntry* entry = config::FindLink(ctx_.config, link);
    const std::string outbound = entry != nullptr ? OutboundFolder(*entry) : "";
    if (!outbound.empty()) sends.push_back({link, entry, outbound, outbound + t.info.fileName});
  }
  return sends;
}

bool TicketProcessor::CopyReceived(const Ticket& t, dos::File& received,
                                   const std::string& areaCopy, const std::vector<LinkSend>& sends) {
  const config::MainConfig& main = ctx_.config.main;
  int64_t size = 0;
  dos::ThrowIfError(received.Size(size));
  std::vector<std::string> destinations;
  if (!areaCopy.empty()) destinations.push_back(areaCopy);
  const bool shared = main.shareCopies && !areaCopy.empty();
  std::vector<std::string> linkCopies;
  for (const LinkSend& send : sends) {
    if (send.outbound.empty() || SameFolder(main.inboundDir, send.outbound)) continue;
    (shared ? linkCopies : destinations).push_back(send.copy);
  }
  // Each copy goes to a folder of its own, so they are written at once; all are written before
  // any is kept, and a failure of one discards them all. The first copy's reads give the CRC:
  // a copy has no name until it is kept, so one of a bad file, even one a crash cut short, can
  // never pass for the file later.
  if (main.checkCrc) ctx_.screen.ShowStatus("Checking file CRC");
  uint32_t crc = 0;
  std::vector<std::optional<fido::NewCopy>> copies(destinations.size());
  for (size_t i = 0; i < destinations.size(); ++i) {
    uint32_t* crcOfCopy = i == 0 && main.checkCrc ? &crc : nullptr;
    outputs_.Run([&, i, crcOfCopy] {
      copies[i].emplace(received, size, destinations[i], &batch_.Commits(), crcOfCopy);
    });
  }
  outputs_.Wait();
  if (main.checkCrc) {
    if (destinations.empty()) crc = fido::FileCrc32(received);
    if (crc != t.info.crc) {
      const std::string& file = t.info.fileName;
      ctx_.screen.ShowMessage(file + " failed CRC check");
      ctx_.log.WriteLog("      !! File failed CRC check (" + t.name + ": " + file + " is " +
                        CrcText(crc) + ", the ticket says " + CrcText(t.info.crc) + ")");
      ++ctx_.tally.kept;
      return false;  // the copies go unnamed
    }
  }
  for (std::optional<fido::NewCopy>& made : copies) {
    made->Keep();
    batch_.Committed(made->Destination());
  }
  // A shared copy is a second name of the area's file; where the name is taken or the folders
  // lie on different file systems, the link gets a copy of its own.
  for (const std::string& linkCopy : linkCopies) {
    if (!dos::Link(areaCopy, linkCopy).Ok()) {
      fido::NewCopy(received, size, linkCopy, &batch_.Commits()).Keep();
    }
    batch_.Committed(linkCopy);
  }
  return true;
}

void TicketProcessor::ForwardToLinks(const Ticket& t, const std::vector<LinkSend>& sends) {
  bool sent = false;
  for (const LinkSend& send : sends) {
    const std::string address = fido::AddrToText(send.link);
    if (send.outbound.empty()) {
      ctx_.log.WriteLog("      !! Seen by " + address);
      continue;
    }
    ctx_.screen.ShowStatus("Sending to " + address);
    ctx_.log.WriteLog("    ... Sent to " + address);
    sent = true;
    LinkTicketFor(t, address, send.outbound, send.entry->password, false);
    // A copy asked for already and not yet sent (the file was sent again before the mailer took
    // it, or a stopped run asked for it) is sent once all the same.
    attaches_.Run([this, entry = send.entry, copy = send.copy] {
      sender_->Send(*entry, copy, batch_.Commits());
    });
  }
  if (sent) ++ctx_.tally.forwarded;
}

void TicketProcessor::ImportIntoFileArea(Ticket& t, const std::string& areaDir, bool ownCopy) {
  const config::MainConfig& main = ctx_.config.main;
  const std::string& file = t.info.fileName;
  if (main.useDiz) DescriptionFromDiz(ctx_, t.info);

  ctx_.log.WriteLog("      Copying " + file + " to " + areaDir);
  ctx_.screen.ShowStatus("Copying to " + areaDir);
  const std::string destination = areaDir + file;

  if (main.verifyCopy) {
    ctx_.screen.ShowStatus("Verifying file");
    if (const uint32_t crc = fido::FileCrc32(destination); crc != t.info.crc) {
      ctx_.screen.ShowMessage(file + ": destination is corrupted.");
      ctx_.log.WriteLog("!! Copy failed, destination file corrupted. (" + t.name + ": " +
                        destination + " is " + CrcText(crc) + ", the ticket says " +
                        CrcText(t.info.crc) + "; " + t.name + " waits)");
      ++ctx_.tally.kept;
      return;
    }
  }

  // The copy holds the received file's bytes, so their size stands in when it cannot be read.
  int64_t size = 0;
  if (int rc = dos::FileSize(destination, size).Code(); rc != 0) {
    Notice("!! I/O Error: " + fido::NumberText(rc) + " (size of " + destination +
               "; the received file's size is recorded)",
           "I/O Error: " + fido::NumberText(rc));
    (void)dos::FileSize(t.receivedPath, size);
  }

  fileBase_.AddToFileBase(ctx_.ra.fileBaseDir, static_cast<uint16_t>(t.echo.areaNumber), file,
                          static_cast<uint32_t>(size), t.info.area, t.info.crc, t.info.descLines);
  const ra::FileBaseFiles fdb =
      ra::FileBaseFilesOf(ctx_.ra.fileBaseDir, static_cast<uint16_t>(t.echo.areaNumber));
  batch_.Written(fdb.index);
  batch_.Written(fdb.header);
  batch_.Written(fdb.text);
  if (ownCopy) {
    batch_.Written(destination);
    batch_.DeleteAfterFlush(t.path);
  } else {
    DeleteReceived(t);
  }

  if (main.reportArea != 0) {
    const std::vector<std::string> block = FileBlock(file, t.info.area, t.info.descLines);
    ctx_.journal.Report(t.key, block);
    AddReportBlock(ctx_, block);
  }
  ++ctx_.tally.imported;
  Done(t, !ownCopy);
}

void TicketProcessor::DeleteReceived(const Ticket& t) {
  // The file goes before its ticket: a ticket left alone is logged as not found on the next run,
  // a file left alone would lie in the inbound unnoticed.
  batch_.DeleteAfterFlush(t.receivedPath);
  batch_.DeleteAfterFlush(t.path);
}

void TicketProcessor::Notice(const std::string& text) { Notice(text, text); }

void TicketProcessor::Notice(const std::string& logText, const std::string& message) {
  ctx_.log.WriteLog(logText);
  ctx_.screen.ShowMessage(message);
}

}  // namespace pelk
