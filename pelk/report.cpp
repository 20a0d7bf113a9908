#include "pelk/report.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "dos/path.h"
#include "fidoutil/date_text.h"
#include "fidoutil/file_helpers.h"
#include "fidoutil/number_text.h"

namespace pelk {

namespace {

// "H", then the three characters of the board number.
constexpr size_t kHudsonFolderAt = 4;

void Warn(RunContext& ctx, const std::string& text) {
  if (ctx.log.IsOpen()) {
    ctx.log.WriteLog("!! " + text);
    ctx.screen.ShowMessage(text);
  } else {
    std::fprintf(stderr, "pelk: %s\n", text.c_str());
  }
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

// Posts into the area of the identifier, or says why the report is lost.
void PostInto(RunContext& ctx, const msgbase::MsgAreaId& id) {
  const std::string area =
      "message area " + fido::NumberText(ctx.config.main.reportArea) + " (" + id + ")";
  // One more try after making the folder: an area that cannot be opened costs one warning, not an
  // endless loop.
  std::unique_ptr<msgbase::MsgBase> base;
  dos::Status status = msgbase::OpenOrCreateMsgArea(base, id);
  if (!status.Ok()) {
    fido::MakeDirPath(ReportAreaFolder(id));
    status = msgbase::OpenOrCreateMsgArea(base, id);
  }
  if (!status.Ok()) {
    Warn(ctx, "Report not posted: cannot open " + area + ": " + status.Message());
    return;
  }
  const uint16_t code = WriteReport(*base, ctx);
  status = base->LastStatus();
  msgbase::CloseMsgArea(base);
  if (code != 0) Warn(ctx, "Report not posted in " + area + ": " + status.Message());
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

void PostReport(RunContext& ctx) {
  const uint16_t number = ctx.config.main.reportArea;
  const msgbase::MsgAreaId id = ra::RaMsgAreaId(ctx.ra, number);
  if (!id.empty()) {
    PostInto(ctx, id);
  } else if (number != 0) {
    Warn(ctx, "Report not posted: no message area " + fido::NumberText(number) + " in MESSAGES.RA");
  }
  ctx.reportLines.clear();
}

}  // namespace pelk
