// Processing one received ticket: refuse it, forward its file to the links of its file echo,
// import it into the echo's RA file area, or kill, hold or leave it.
#pragma once

#include <string>
#include <vector>

#include "config/configuration.h"
#include "dos/file.h"
#include "fidoutil/clock.h"
#include "pelk/background_work.h"
#include "pelk/durable_batch.h"
#include "pelk/file_sender.h"
#include "pelk/link_ticket.h"
#include "pelk/logged_file_base.h"
#include "pelk/run.h"
#include "pelk/ticket.h"
#include "pelk/worker_pool.h"

namespace pelk {

// Tickets whose written files are flushed to disk together before their received files go.
inline constexpr int kTicketsPerBatch = 128;

// Keeps what the tickets of one scan share: the file database's record names, the ticket numbers
// given out per folder, and the written files that must be on disk before the received files and
// tickets they replace are deleted.
//
//   TicketProcessor processor(ctx);
//   for (each "*.TIC" of the inbound) processor.ProcessTicket(name);
//   processor.Finish();  // before held tickets are released
class TicketProcessor {
 public:
  explicit TicketProcessor(RunContext& ctx);

  // Handles one ticket; the name has no directory, the current directory is the inbound. A
  // received file or ticket it deletes stays on disk until the batch it joined is flushed. A
  // ticket the journal says a stopped run was done with is only deleted; one it began gets the
  // link tickets that run wrote, not new ones.
  void ProcessTicket(const std::string& ticketName);

  // Makes every file written so far durable, then deletes the received files and tickets that
  // waited for it. Must run before held tickets are released and before the link tickets are
  // packed. Without it (a run stopped by an error) the waiting files simply stay in the inbound
  // and are processed again.
  void Finish();

 private:
  // The ticket in hand.
  struct Ticket {
    std::string name;  // as found in the inbound
    std::string path;  // inbound + name
    TicketInfo info;
    config::FileEcho echo;
    std::string receivedPath;  // inbound + the ticket's file name
    fido::ClockReading now;    // one reading for every ticket written for it
    std::string key;           // in the journal
  };

  // Refuses a ticket from no link, with a wrong password, or with a file name that is no plain
  // name or is too long (for the file system, or for the echo's RA area); sets `ownHeld` for
  // pelk's own held tickets.
  bool Refused(const Ticket& t, bool& ownHeld);
  // A link of the echo: where its copy goes, or no outbound when it has seen the file.
  struct LinkSend {
    fido::FidoAddress link;
    const config::LinkEntry* entry = nullptr;  // none for a link in the seen-by
    std::string outbound;                      // "" for a link in the seen-by
    std::string copy;
  };
  // The echo's links, in order, but those without an outbound.
  std::vector<LinkSend> LinksToSend(const Ticket& t, bool allSeen) const;
  // Copies the received file into the area (`areaCopy`, "" for none) and the links' outbounds;
  // false, with nothing copied, when it fails the CRC check.
  bool CopyReceived(const Ticket& t, dos::File& received, const std::string& areaCopy,
                    const std::vector<LinkSend>& sends);
  // Link tickets and attaches for the links the file was copied to.
  void ForwardToLinks(const Ticket& t, const std::vector<LinkSend>& sends);
  // The ticket for the slot (a link's address, or kHeldSlot) that a stopped run wrote for this
  // ticket and that is still there, or "" when a ticket is to be written.
  std::string WrittenBefore(const Ticket& t, const std::string& slot) const;
  // WriteLinkTicket for the slot, unless a stopped run wrote it; noted in the journal before it
  // takes its name. Returns the ticket's path.
  std::string LinkTicketFor(const Ticket& t, const std::string& slot, const std::string& dir,
                            const std::string& password, bool held);
  // The ticket's outputs are written: once its attaches are, the journal says so.
  void Done(const Ticket& t, bool deletesFile);
  // Writes the requests to send that wait (flow lines) and the journal's new lines into the
  // batch, for its next flush.
  void BeforeFlush();
  void ImportIntoFileArea(Ticket& t, const std::string& areaDir, bool ownCopy);
  void DeleteReceived(const Ticket& t);
  void Notice(const std::string& text);
  void Notice(const std::string& logText, const std::string& message);

  RunContext& ctx_;
  // The copies of a ticket's file, written at once.
  WorkerPool outputs_;
  LoggedFileBase fileBase_;
  LinkTicketNames ticketNames_;
  int ticketsInBatch_ = 0;
  DurableBatch batch_;
  std::unique_ptr<FileSender> sender_;
  // The ticket's file attaches, stored while its copies are written and before the next ticket
  // starts; last, so that its thread ends before what it uses goes.
  BackgroundWork attaches_;
};

}  // namespace pelk
