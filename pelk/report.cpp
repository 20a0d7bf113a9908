#include "pelk/report.h"

#include <cctype>
#include <memory>

#include "dos/path.h"
#include "fidoutil/date_text.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/number_text.h"
#include "pelk/report_block.h"

namespace pelk {

namespace {

// "H", then the three characters of the board number.
constexpr size_t kHudsonFolderAt = 4;

// The report's failure: its lines wait in the journal for the next run.
bool NotPosted(RunContext& ctx, const std::string& text) {
  ctx.log.Warn("Report not posted: " + text + "; its lines wait for the next run");
  ctx.reportBlocked = true;
  return false;
}

// The message, written into the open area; 0 or WriteMessage's code.
uint16_t WriteReport(msgbase::MsgBase& area, const RunContext& ctx) {
  area.SetAreaKind(msgbase::kEchoArea);
  area.StartNewMessage();
  area.SetToName(ctx.config.main.reportTo);
  area.SetFromName(kReportFrom);
  area.SetSubject(kReportSubject);
  area.SetLocal(true);
  area.SetSent(false);
  area.SetDate(fido::ShortDateText());
  area.SetTime(fido::ShortTimeText());
  area.SetPrivate(true);
  for (const std::string& line : ctx.reportLines) area.WriteLine(line);
  return area.WriteMessage();
}

// Whether a report is stored above the number: only pelk writes its reports, one run at a time.
bool ReportAbove(msgbase::MsgBase& area, int32_t high) {
  for (area.SeekFirst(high + 1); area.SeekFound(); area.SeekNext()) {
    area.ReadHeader();
    if (area.GetFromName() == kReportFrom && area.GetSubject() == kReportSubject) return true;
  }
  return false;
}

std::string AreaText(const RunContext& ctx, const msgbase::MsgAreaId& id) {
  return "message area " + fido::NumberText(ctx.config.main.reportArea) + " (" + id + ")";
}

// Opens the report area, creating it when missing; false, with the text of the failure, when
// it cannot be. One more try after making the folder: an area that cannot be opened costs one
// warning, not an endless loop.
bool OpenReportArea(const RunContext& ctx, std::unique_ptr<msgbase::MsgBase>& base,
                    std::string& failure) {
  const uint16_t number = ctx.config.main.reportArea;
  const msgbase::MsgAreaId id = ra::RaMsgAreaId(ctx.ra, number);
  if (id.empty()) {
    failure = "no message area " + fido::NumberText(number) + " in MESSAGES.RA";
    return false;
  }
  dos::Status status = msgbase::OpenOrCreateMsgArea(base, id);
  if (!status.Ok()) {
    fido::MakeDirPath(ReportAreaFolder(id));
    status = msgbase::OpenOrCreateMsgArea(base, id);
  }
  if (!status.Ok()) failure = "cannot open " + AreaText(ctx, id) + ": " + status.Message();
  return status.Ok();
}

}  // namespace

std::string ReportAreaFolder(const msgbase::MsgAreaId& id) {
  if (id.empty()) return std::string();
  const std::string text = id.substr(1);
  switch (std::toupper(static_cast<unsigned char>(id[0]))) {
    case 'H':
      return id.size() > kHudsonFolderAt ? id.substr(kHudsonFolderAt) : std::string();
    case 'J':
      return dos::DirectoryPart(text);
    default:
      return text;
  }
}

bool PostReport(RunContext& ctx, bool last) {
  if (ctx.config.main.reportArea == 0) {
    ctx.reportLines.clear();
    ctx.reportBlocks = 0;
    return true;
  }
  if (ctx.reportBlocked) return false;
  std::unique_ptr<msgbase::MsgBase> base;
  std::string failure;
  if (!OpenReportArea(ctx, base, failure)) return NotPosted(ctx, failure);
  ctx.journal.Posting(base->GetHighMsgNumber(), ctx.reportBlocks);
  const uint16_t code = WriteReport(*base, ctx);
  const dos::Status status = base->LastStatus();
  msgbase::CloseMsgArea(base);
  if (code != 0) {
    const msgbase::MsgAreaId id = ra::RaMsgAreaId(ctx.ra, ctx.config.main.reportArea);
    return NotPosted(ctx, "storing in " + AreaText(ctx, id) + ": " + status.Message());
  }
  if (!last) ctx.journal.Posted();
  ctx.reportLines.clear();
  ctx.reportBlocks = 0;
  return true;
}

void ResumeReport(RunContext& ctx) {
  if (ctx.config.main.reportArea == 0) return;
  int32_t high = 0;
  if (ctx.journal.PostingUndecided(high)) {
    std::unique_ptr<msgbase::MsgBase> base;
    std::string failure;
    if (!OpenReportArea(ctx, base, failure)) {
      NotPosted(ctx, failure);
      return;
    }
    const bool stored = ReportAbove(*base, high);
    msgbase::CloseMsgArea(base);
    if (stored) ctx.journal.Posted();
    if (stored && ctx.journal.UnpostedBlocks().empty() && !ctx.journal.TicketsSincePosting()) {
      ctx.journal.Remove();
    }
  }
  // A copy: posting a full report changes the journal's list.
  const std::vector<std::vector<std::string>> blocks = ctx.journal.UnpostedBlocks();
  for (const std::vector<std::string>& block : blocks) AddReportBlock(ctx, block);
}

}  // namespace pelk
