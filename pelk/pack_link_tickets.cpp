#include "pelk/pack_link_tickets.h"

#include <optional>

#include "dos/commit_batch.h"
#include "dos/errors.h"
#include "dos/find.h"
#include "dos/fsops.h"
#include "fidoutil/address.h"
#include "fidoutil/clock.h"
#include "fidoutil/number_text.h"
#include "fidoutil/time_slice.h"
#include "pelk/archivers.h"
#include "pelk/file_sender.h"

namespace pelk {
namespace {

constexpr const char* kSeparateTickets = "TIC";

std::vector<std::string> WaitingTickets(const std::string& outboundDir) {
  std::vector<dos::FindEntry> entries;
  std::vector<std::string> names;
  if (!dos::FindFiles(outboundDir + "*.TIC", 0, entries).Ok()) return names;
  for (const dos::FindEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// The archiver a compression selects; none for "TIC" and for anything that names no archiver,
// whose tickets go singly.
std::optional<ArchiverKind> PackingKind(const std::string& compression) {
  if (compression == kSeparateTickets || compression.empty()) return std::nullopt;
  return KindOfLetter(compression[0]);
}

// Tickets that cannot be deleted stay and are packed again by the next run.
void DeletePackedTickets(const std::string& outboundDir, const std::vector<std::string>& names) {
  for (const std::string& name : names) (void)dos::Delete(outboundDir + name);
}

void SendSingly(const config::LinkEntry& link, FileSender& sender) {
  // The requests are made durable together; nothing is deleted before that. A ticket keeps
  // waiting until the mailer sends it, so one asked for already and unsent is not asked again.
  dos::CommitBatch commits;
  for (const std::string& name : WaitingTickets(OutboundFolder(link))) {
    fido::ReleaseTimeSlice();
    sender.Send(link, OutboundFolder(link) + name, commits);
  }
  sender.Deliver(commits);
  dos::ThrowIfError(commits.Flush());
}

void PackIdleLink(RunContext& ctx, const config::LinkEntry& link, ArchiverKind kind,
                  const std::string& archiveName, FileSender& sender) {
  const std::string archivePath = OutboundFolder(link) + archiveName;
  dos::ThrowIfError(dos::CheckDir(OutboundFolder(link)));
  const std::vector<std::string> tickets = WaitingTickets(OutboundFolder(link));
  if (tickets.empty()) return;

  const Packed packed = PackArchive(ctx.screen, kind, archivePath, link.outboundDir, tickets);
  // The request is durable before the packed tickets go: a run stopped in between leaves them to
  // be packed again, and the next run then finds the request waiting. An archive asked for
  // already and unsent (an earlier run of the day made it) is not asked for again; one that the
  // mailer has sent already is asked for anew, for the tickets just added.
  if (!packed.names.empty()) {
    dos::CommitBatch commits;
    sender.Send(link, archivePath, commits);
    sender.Deliver(commits);
    dos::ThrowIfError(commits.Flush());
  }
  DeletePackedTickets(OutboundFolder(link), packed.names);
  if (!packed.problem.empty() || packed.names.size() < tickets.size()) {
    const std::string problem = packed.problem.empty() ? "not every ticket was packed"
                                                       : packed.problem;
    ctx.log.Warn("tickets for " + fido::AddrToText(link.address) + " wait in " +
                 OutboundFolder(link) + ": " + problem);
  }
}

// Packs under the sender's hold on the link: a mailer sending the day's archive while tickets are
// added to it would delete the new one once it sent the old.
void PackForLink(RunContext& ctx, const config::LinkEntry& link, ArchiverKind kind,
                 const std::string& archiveName, FileSender& sender) {
  sender.WhileLinkIdle(link, [&] { PackIdleLink(ctx, link, kind, archiveName, sender); });
}

}  // namespace

void PackLinkTickets(RunContext& ctx) {
  const std::string archiveName = "ALLTICS." + fido::ZeroPad(fido::Now().dateTime.day, 3);
  const std::unique_ptr<FileSender> sender =
      MakeFileSender(ctx, [&](const std::string& line) { ctx.log.Warn(line); });
  for (const config::LinkEntry& link : ctx.config.links) {
    const std::optional<ArchiverKind> kind = PackingKind(link.compression);
    if (kind) {
      PackForLink(ctx, link, *kind, archiveName, *sender);
    } else {
      SendSingly(link, *sender);
    }
  }
}

}  // namespace pelk
