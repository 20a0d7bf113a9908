/*
 * Looks for a FILE_ID.DIZ in a received archive and puts its lines in place of the ticket's. The
 * archive is unpacked into a staging folder, and the ticket's lines are cleared only once the
 * description is found there, so each earlier return leaves them as they were. AddDescLine bounds
 * what is kept.
 */
#include "pelk/description_from_diz.h"

#include "dos/errors.h"
#include "dos/textfile.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/text.h"
#include "pelk/archivers.h"
#include "pelk/staging_folder.h"
#include "pelk/unpack_limit.h"

namespace pelk {
namespace {

constexpr size_t kMaxDizLine = 255;

// An empty line is blank too; a tab makes it count as text.
bool Blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

}  // namespace

void AddDescLine(TicketInfo& ticket, const std::string& text) {
  if (ticket.descLines.size() < kMaxDescLines) {
    ticket.descLines.push_back(fido::CutTo(text, kMaxDescLine));
  }
}

void DescriptionFromDiz(RunContext& ctx, TicketInfo& ticket) {
  const std::string& inbound = ctx.config.main.inboundDir;
  // A received file of that very name is the file itself, not its description.
  if (fido::UpperText(ticket.fileName) == kDizName) return;
  ctx.screen.ShowStatus("Checking for description");
  const std::string received = inbound + ticket.fileName;
  if (!KindOfArchive(received)) return;
  // Unpacked where no received file is: any name in the inbound may be another link's file.
  StagingFolder folder(inbound);
  const Unpacked unpacked = UnpackArchive(ctx.screen, received, folder.Path(), kDizName,
                                          UnpackLimitFor(received, inbound));
  if (!unpacked.problem.empty()) {
    ctx.log.WriteLog("!! " + unpacked.problem + " (" + ticket.fileName +
                     " keeps the ticket's description)");
  }
  if (unpacked.tooLarge) return;

  const std::string diz = folder.Path() + kDizName;
  if (!fido::FileExists(diz)) return;
  ctx.log.WriteLog("      ...Using FILE_ID.DIZ");
  ctx.screen.ShowDescType(DescType::kFileIdDiz);
  // Cleared before reading, so an empty FILE_ID.DIZ leaves the ticket without a description.
  ticket.descLines.clear();
  dos::TextReader reader;
  dos::ThrowIfError(reader.Open(diz));
  std::string line;
  while (reader.ReadLine(line, kMaxDizLine)) AddDescLine(ticket, line);
  // The loop also ends when a read fails, so the error is asked for here; otherwise part of a
  // description would pass for the whole.
  dos::ThrowIfError(reader.Error());
  while (!ticket.descLines.empty() && Blank(ticket.descLines.back())) ticket.descLines.pop_back();
}

}  // namespace pelk
