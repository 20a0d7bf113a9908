/*
 * Runs AppendFlowLines and MakeFlowFolder against real files in a test folder: which lines are
 * added and in how many writes, what happens when the flow file or its folder is missing, and
 * which error comes out when a folder cannot be made.
 */
#include "pelk/flow_file.h"

#include <gtest/gtest.h>

#include "dos/errors.h"
#include "dos/os_calls.h"
#include "dos/test_dir.h"

namespace pelk {
namespace {

TEST(FlowFile, AppendsOnlyTheLinesItDoesNotHoldInOneWrite) {
  dos::TestDir dir;
  for (const char* name : {"a.zip", "b.zip", "c.tic", "sent.zip"}) dir.Write(name, "x");
  const std::string a = "^" + (dir / "a.zip"), b = "^" + (dir / "b.zip"),
                    c = "^" + (dir / "c.tic"), sent = "^" + (dir / "sent.zip");
  // Another program's lines: CR LF ends, a line the mailer marked sent, the last without its end.
  dir.Write("01180002.hlo", a + "\r\n~" + (dir / "sent.zip") + "\n" + b);
  // Static because the write hook is a lambda without captures and cannot reach locals; reset
  // because a static outlives one run of the test.
  static int writes;
  writes = 0;
  dos::ScopedOsCalls calls;
  static dos::OsCalls previous;
  previous = calls.Previous();
  calls.Calls().write = [](int fd, const void* buffer, size_t n) {
    ++writes;
    return previous.write(fd, buffer, n);
  };
  dos::CommitBatch commits;
  const std::string gone = "^" + (dir / "gone.zip");
  // Of the six lines, a and b are held already, gone has no file and the second c repeats the
  // first, which leaves c and sent: 2. The "~" line for sent.zip is a different text, so it does
  // not count as present.
  EXPECT_EQ(AppendFlowLines(dir / "01180002.hlo", {a, c, gone, b, c, sent}, commits), 2u);
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(commits.Flush().Ok());
  EXPECT_EQ(dir.Read("01180002.hlo"),
            a + "\r\n~" + (dir / "sent.zip") + "\n" + b + "\n" + c + "\n" + sent + "\n");

  // Done again, nothing is added.
  EXPECT_EQ(AppendFlowLines(dir / "01180002.hlo", {a, b, c, sent}, commits), 0u);
  EXPECT_EQ(writes, 1);
}

TEST(FlowFile, ANewFlowFileInANewPointFolder) {
  dos::TestDir dir;
  dir.Write("a.zip", "x");
  const std::string folder = dir / "out.003/01180001.pnt/";
  MakeFlowFolder(folder);
  MakeFlowFolder(folder);  // there already
  dos::CommitBatch commits;
  const std::string line = "^" + (dir / "a.zip");
  EXPECT_EQ(AppendFlowLines(folder + "00000007.hlo", {line}, commits), 1u);
  EXPECT_EQ(dir.Read("out.003/01180001.pnt/00000007.hlo"), line + "\n");

  // Nothing to add makes no file.
  EXPECT_EQ(AppendFlowLines(folder + "00000008.hlo", {"^" + (dir / "gone")}, commits), 0u);
  EXPECT_FALSE(dir.Has("out.003/01180001.pnt/00000008.hlo"));
}

TEST(FlowFile, AFolderThatCannotBeMadeIsTheFailure) {
  dos::TestDir dir;
  try {
    // Only the folder and the one above it are made. The one above, no/such/, has no parent
    // itself, so the failure comes from there before out/ is tried.
    MakeFlowFolder(dir / "no/such/out/");
    FAIL() << "made";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.Code(), dos::kPathNotFound);
    EXPECT_NE(std::string(e.what()).find(dir / "no/such/"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace pelk
