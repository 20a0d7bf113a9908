/*
 * Swaps a ticket's description for the text of a FILE_ID.DIZ. The received archive is unpacked
 * into the inbound under the *.diz mask, and whichever FILE_ID.DIZ then lies there is read through
 * AddDescLine and deleted. Without one, the ticket's lines stay as they were.
 */
#include "pelk/description_from_diz.h"

#include "dos/errors.h"
#include "dos/fsops.h"
#include "dos/textfile.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/text.h"
#include "pelk/archivers.h"

namespace pelk {
namespace {

constexpr const char* kDizMask = "*.diz";
constexpr size_t kMaxDizLine = 255;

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
  const Unpacked unpacked = UnpackArchive(ctx.screen, inbound + ticket.fileName, inbound, kDizMask);
  // A failed unpacking is only logged: a FILE_ID.DIZ that lay in the inbound beforehand is still
  // used.
  if (!unpacked.problem.empty()) ctx.log.WriteLog("!! " + unpacked.problem);

  const std::string diz = inbound + kDizName;
  if (!fido::FileExists(diz)) return;
  ctx.log.WriteLog("      ...Using FILE_ID.DIZ");
  ctx.screen.ShowDescType(DescType::kFileIdDiz);
  // Cleared only now that the file is known to exist, so an empty FILE_ID.DIZ leaves no
  // description lines at all.
  ticket.descLines.clear();
  dos::TextReader reader;
  dos::ThrowIfError(reader.Open(diz), "open", diz);
  std::string line;
  while (reader.ReadLine(line, kMaxDizLine)) AddDescLine(ticket, line);
  dos::ThrowIfError(reader.Error(), "read", diz);
  reader.Close();
  dos::ThrowIfError(dos::Delete(diz), "delete", diz);
  while (!ticket.descLines.empty() && Blank(ticket.descLines.back())) ticket.descLines.pop_back();
}

}  // namespace pelk
