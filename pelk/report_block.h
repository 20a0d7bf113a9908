// The block of lines that each imported file adds to the run's report.
#pragma once

#include <string>
#include <vector>

#include "pelk/run.h"

namespace pelk {

inline constexpr size_t kMaxReportLines = 150;
inline constexpr size_t kMaxReportLine = 80;

// Appends the line (its first 80 characters) while the report holds fewer than 150 lines.
void AddReportLine(RunContext& ctx, const std::string& text);

// The file's block: its name padded to 40 columns and "Area: " + area, a rule of 64 "-", each
// description line, an empty line; each line cut to 80 characters.
std::vector<std::string> FileBlock(const std::string& fileName, const std::string& area,
                                   const std::vector<std::string>& descLines);

// Adds a block to the report. A block that would not fit into the report posts the report
// first, so no block is split between two messages.
void AddReportBlock(RunContext& ctx, const std::vector<std::string>& block);

// AddReportBlock of the file's FileBlock.
void AddFileBlock(RunContext& ctx, const std::string& fileName, const std::string& area,
                  const std::vector<std::string>& descLines);

}  // namespace pelk
