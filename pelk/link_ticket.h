// Tickets written for links next to the forwarded file, and the held tickets of pass-through
// echoes: made from TicketInfo, the configuration and the received ticket, whose Origin, Path and
// Seenby lines are carried over, and whose lines pelk does not write itself are passed on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/configuration.h"
#include "dos/commit_batch.h"
#include "fidoutil/clock.h"
#include "pelk/ticket.h"

namespace pelk {

inline constexpr const char* kLinkTicketExtension = ".TIC";
inline constexpr const char* kHeldTicketExtension = ".XTC";
// Ticket numbers run through ten days of seconds.
inline constexpr uint32_t kTicketNumberCycle = 864000;

// The ticket number of a moment: seconds since midnight plus 86400 times the last digit of the
// day of the month (0..863999).
uint32_t TicketNumberAt(const fido::DateTimeRec& t);

// "PE" + six digits + extension.
std::string TicketFileName(uint32_t number, const std::string& extension);

// The text of a ticket for a link (or a held ticket, with an empty password), lines ended by
// CR LF: pelk's own lines, with the received ticket's Origin, Path and Seenby lines among them
// (from `ticket.lines`), then the lines it passes on unchanged (`ticket.passedOn`).
std::string LinkTicketText(const config::MainConfig& config, const TicketInfo& ticket,
                           const std::string& password, const config::FileEcho& echo,
                           const fido::ClockReading& now);

// Called with a ticket's path before the ticket takes that name (which no file has then), for a
// journal to note where it will be.
using TicketNameAnnouncer = std::function<void(const std::string& path)>;

// Gives each new ticket a name no file of its folder has: the number of the current second, or
// the next free one when tickets of the same second are already there. The numbers given out
// are kept per folder, so a burst of tickets does not probe the same names again.
class LinkTicketNames {
 public:
  // Creates the ticket file and returns its path (directory + name). The text is written whole
  // before the file takes its name (dos::File::CreateUnpublished), so a ticket's name never
  // holds a cut ticket. A held ticket's name is also kept free of a ".TIC" of the same
  // number, which it is renamed to at the end of the run. The ticket is added to `commits`,
  // durable once it is flushed. Throws dos::IoError when the file cannot be created.
  std::string CreateTicketFile(const std::string& directory, const std::string& extension,
                               const fido::DateTimeRec& now, const std::string& text,
                               dos::CommitBatch& commits,
                               const TicketNameAnnouncer& announce = nullptr);

 private:
  std::unordered_map<std::string, uint32_t> lastNumber_;  // by directory text
};

// Writes the ticket for the received ticket (as ReadTicket read it) into `targetDir` (which ends
// in a separator), added to `commits` (durable once it is flushed), and returns the path
// written. A held ticket gets the extension ".XTC"; the
// received ticket is left for the caller to delete once the held one is on disk. The tickets of
// one received ticket share one clock reading, so they differ only in their Pw line. Throws
// dos::IoError.
std::string WriteLinkTicket(LinkTicketNames& names, const config::MainConfig& config,
                            const TicketInfo& ticket, const std::string& targetDir,
                            const std::string& password, bool held, const config::FileEcho& echo,
                            const fido::ClockReading& now, dos::CommitBatch& commits,
                            const TicketNameAnnouncer& announce = nullptr);

}  // namespace pelk
