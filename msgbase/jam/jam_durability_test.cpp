// What a power cut leaves of a JAM base: every message stored before it, whether committed at
// once or through a batch that was flushed. The stores run in a forked child that crashes right
// after them, losing what was not made durable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dos/commit_batch.h"
#include "dos/fault.h"
#include "dos/fault_testing.h"
#include "dos/fsops.h"
#include "dos/test_dir.h"
#include "msgbase/jam/jam_test_base.h"

namespace msgbase::jam {
namespace {

void StoreFrom(JamMsgBase& base, const std::string& from) {
  base.StartNewMessage();
  base.SetFromName(from);
  base.SetToName("Bob");
  base.SetSubject("Subject");
  base.WriteText("Hello\r");
  ASSERT_EQ(base.WriteMessage(), 0);
}

// Creates a base in the folder and stores two messages into it, through a batch flushed after
// them or committed at once.
void StoreTwo(const dos::TestDir& dir, bool batched) {
  JamMsgBase base;
  base.SetAreaPath(dir / "MAIL/BASE");
  ASSERT_EQ(base.CreateBase(200, 10), 0);
  ASSERT_EQ(base.OpenBase(), 0);
  dos::CommitBatch commits;
  if (batched) base.CommitInto(&commits);
  StoreFrom(base, "Ann");
  StoreFrom(base, "Cid");
  base.CommitInto(nullptr);
  ASSERT_TRUE(commits.Flush().Ok());
  base.CloseBase();
}

TEST(JamDurabilityTest, StoredMessagesOutliveACrashThatLosesUnsyncedData) {
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "through a flushed batch" : "committed at once");
    // The same steps counted once elsewhere tell where the crash right after them falls.
    long calls = 0;
    {
      dos::TestDir rehearsal;
      dos::FaultInjection count({});
      StoreTwo(rehearsal, batched);
      calls = count.Counted();
    }
    dos::TestDir dir;
    EXPECT_EXIT(
        {
          dos::FaultInjection fault({.crashAt = calls + 1, .loseUnsynced = true});
          StoreTwo(dir, batched);
          (void)dos::MakeDir(dir / "AFTER");
          std::exit(0);
        },
        ::testing::ExitedWithCode(dos::kCrashExitStatus), "");
    JamMsgBase base;
    base.SetAreaPath(dir / "MAIL/BASE");
    ASSERT_EQ(base.OpenBase(), 0);
    EXPECT_EQ(JamBaseTest::Senders(base), (std::vector<std::string>{"Ann", "Cid"}));
    base.CloseBase();
  }
}

}  // namespace
}  // namespace msgbase::jam
