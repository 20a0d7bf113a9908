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
#include "pelk/notify.h"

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

void SendSingly(const RunContext& ctx, const config::LinkEntry& link, FileAttachWriter& attaches) {
  const config::MainConfig& main = ctx.config.main;
  // The attaches are made durable together; nothing is deleted before that. A ticket keeps
  // waiting until the mailer sends it, so one whose attach waits unsent gets no second one.
  dos::CommitBatch commits;
  for (const std::string& name : WaitingTickets(OutboundFolder(link))) {
    fido::ReleaseTimeSlice();
    const std::string path = OutboundFolder(link) + name;
    if (attaches.IsWaiting(path)) continue;
    attaches.Send(link.name, path, main.mainAddress, link.address, &commits);
  }
  dos::ThrowIfError(commits.Flush());
}

void PackForLink(RunContext& ctx, const config::LinkEntry& link, ArchiverKind kind,
                 const std::string& archiveName, FileAttachWriter& attaches) {
  const config::MainConfig& main = ctx.config.main;
  const std::string archivePath = OutboundFolder(link) + archiveName;
  dos::ThrowIfError(dos::CheckDir(OutboundFolder(link)));
  const std::vector<std::string> tickets = WaitingTickets(OutboundFolder(link));
  if (tickets.empty()) return;

  const Packed packed = PackArchive(ctx.screen, kind, archivePath, link.outboundDir, tickets);
  // The attach is written before the packed tickets go: a run stopped in between leaves them to
  // be packed again, and the next run then finds the attach waiting. An archive whose attach
  // waits unsent (an earlier run of the day made it) gets no second one; one that the mailer has
  // sent already gets a new one for the tickets just added.
  if (!packed.names.empty() && !attaches.IsWaiting(archivePath)) {
    attaches.Send(link.name, archivePath, main.mainAddress, link.address);
  }
  DeletePackedTickets(OutboundFolder(link), packed.names);
  if (!packed.problem.empty() || packed.names.size() < tickets.size()) {
    const std::string problem = packed.problem.empty() ? "not every ticket was packed"
                                                       : packed.problem;
    ctx.log.Warn("tickets for " + fido::AddrToText(link.address) + " wait in " +
                 OutboundFolder(link) + ": " + problem);
  }
}

}  // namespace

void PackLinkTickets(RunContext& ctx) {
  const std::string archiveName = "ALLTICS." + fido::ZeroPad(fido::Now().dateTime.day, 3);
  FileAttachWriter attaches(ctx.config.main.netmailDir, ctx.config.main.mainAddress.zone);
  for (const config::LinkEntry& link : ctx.config.links) {
    const std::optional<ArchiverKind> kind = PackingKind(link.compression);
    if (kind) {
      PackForLink(ctx, link, *kind, archiveName, attaches);
    } else {
      SendSingly(ctx, link, attaches);
    }
  }
}

}  // namespace pelk
