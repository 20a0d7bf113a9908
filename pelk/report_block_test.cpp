/*
 * Checks the layout of a file's block, the moment a full report is posted and the limit on lines,
 * all by looking at ctx_.reportLines.
 */
#include "pelk/report_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

class ReportBlockTest : public ::testing::Test {
 protected:
  // Members are built in the order declared, and each one below takes those above it, so the order
  // must stay.
  Screen screen_;
  Log log_{screen_};
  RunContext ctx_{screen_, log_};
};

TEST_F(ReportBlockTest, TheBlockOfOneFile) {
  AddFileBlock(ctx_, "FOOBAR12.ZIP", "UTILS", {"Short", std::string(128, 'd')});
  EXPECT_EQ(ctx_.reportLines,
            (std::vector<std::string>{"FOOBAR12.ZIP" + std::string(28, ' ') + "Area: UTILS",
                                      std::string(64, '-'), "Short", std::string(80, 'd'), ""}));
}

// With no report area the posting only empties the buffer; what counts is when it happens.
TEST_F(ReportBlockTest, ABlockThatDoesNotFitPostsTheReportFirst) {
  // Three lines and three of frame make 6 a block, so 25 blocks fill the 150 exactly.
  const std::vector<std::string> lines = {"one", "two", "three"};
  for (int i = 0; i < 25; ++i) AddFileBlock(ctx_, "F" + std::to_string(i), "UTILS", lines);
  EXPECT_EQ(ctx_.reportLines.size(), 150u);
  AddFileBlock(ctx_, "F25", "UTILS", lines);
  // Only the new block is left, so the buffer was emptied before its first line went in.
  ASSERT_EQ(ctx_.reportLines.size(), 6u);
  EXPECT_EQ(ctx_.reportLines[0].substr(0, 3), "F25");
}

TEST_F(ReportBlockTest, LinesBeyondTheLastAreDropped) {
  for (int i = 0; i < 160; ++i) AddReportLine(ctx_, "line");
  EXPECT_EQ(ctx_.reportLines.size(), kMaxReportLines);
}

}  // namespace
}  // namespace pelk
