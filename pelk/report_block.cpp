/*
 * Builds the block of lines for a file and gathers blocks in the run context's buffer, which
 * PostReport empties once it stores them.
 */
#include "pelk/report_block.h"

#include "fidoutil/text.h"
#include "pelk/report.h"

namespace pelk {

namespace {

constexpr size_t kBlockNameWidth = 40;
constexpr size_t kRuleLength = 64;

}  // namespace

void AddReportLine(RunContext& ctx, const std::string& text) {
  // After a failed post the buffer keeps its lines, so those past 150 are dropped here.
  if (ctx.reportLines.size() < kMaxReportLines) {
    ctx.reportLines.push_back(fido::CutTo(text, kMaxReportLine));
  }
}

std::vector<std::string> FileBlock(const std::string& fileName, const std::string& area,
                                   const std::vector<std::string>& descLines) {
  // A long area name is not cut here but in AddReportLine.
  std::vector<std::string> block = {fido::PadSpaces(fileName, kBlockNameWidth) + "Area: " + area,
                                    std::string(kRuleLength, '-')};
  for (const std::string& line : descLines) block.push_back(fido::CutTo(line, kMaxReportLine));
  block.push_back("");
  return block;
}

void AddReportBlock(RunContext& ctx, const std::vector<std::string>& block) {
  // With 6-line blocks, 144 + 6 = 150 still fits; the next one posts first.
  if (ctx.reportLines.size() + block.size() > kMaxReportLines) PostReport(ctx);
  for (const std::string& line : block) AddReportLine(ctx, line);
  // Counted after any post, whose journal entry must cover only the blocks already buffered.
  ++ctx.reportBlocks;
}

void AddFileBlock(RunContext& ctx, const std::string& fileName, const std::string& area,
                  const std::vector<std::string>& descLines) {
  AddReportBlock(ctx, FileBlock(fileName, area, descLines));
}

}  // namespace pelk
