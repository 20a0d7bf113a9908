/*
 * Builds the report in ctx.reportLines: AddFileBlock posts a report that lacks room, then passes
 * its lines to AddReportLine, which limits their length and number.
 */
#include "pelk/report_block.h"

#include "fidoutil/text.h"
#include "pelk/report.h"

namespace pelk {

namespace {

constexpr size_t kBlockNameWidth = 40;
constexpr size_t kRuleLength = 64;
constexpr size_t kBlockFrameLines = 3;  // name line, rule, empty line

}  // namespace

void AddReportLine(RunContext& ctx, const std::string& text) {
  if (ctx.reportLines.size() < kMaxReportLines) {
    ctx.reportLines.push_back(fido::CutTo(text, kMaxReportLine));
  }
}

void AddFileBlock(RunContext& ctx, const std::string& fileName, const std::string& area,
                  const std::vector<std::string>& descLines) {
  // With 145 lines held, 2 description lines still fit (145 + 2 + 3 = 150); a third posts the
  // report first.
  if (ctx.reportLines.size() + descLines.size() + kBlockFrameLines > kMaxReportLines) {
    PostReport(ctx);
  }
  AddReportLine(ctx, fido::PadSpaces(fileName, kBlockNameWidth) + "Area: " + area);
  AddReportLine(ctx, std::string(kRuleLength, '-'));
  for (const std::string& line : descLines) AddReportLine(ctx, line);
  AddReportLine(ctx, "");
}

}  // namespace pelk
