// A WriteMessage whose text or header cannot be written leaves the area as it was; a failure with
// the shared files after that leaves the message stored.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos/fault.h"
#include "dos/test_dir.h"
#include "msgbase/ezycom/ezycom_test_base.h"

namespace msgbase::ezycom {
namespace {

constexpr const char* kAreaFiles[] = {"area1/msgh012.bbs", "area1/msgt012.bbs"};
// The files WriteMessage updates once text and header are stored; failures with them are not
// reported to the caller.
constexpr const char* kSharedFiles[] = {"msgfast.bbs", "msgexprt.bbs", "msgcount.bbs"};

std::string AreaText(const dos::TestDir& dir) { return "0012" + dir.Path() + "/MSG/"; }

std::string Snapshot(const dos::TestDir& dir, const char* const (&names)[2]) {
  return dir.Read(std::string("MSG/") + names[0]) + "|" + dir.Read(std::string("MSG/") + names[1]);
}

std::string SharedSnapshot(const dos::TestDir& dir) {
  std::string all;
  for (const char* name : kSharedFiles) all += dir.Read(std::string("MSG/") + name) + "|";
  return all;
}

// The message is echomail, not received and waiting for export, so storing it touches each of the
// three shared files.
uint16_t StoreEchoToExport(EzyMsgBase& base) {
  base.SetAreaKind(kEchoArea);
  base.StartNewMessage();
  base.SetToName("All");
  base.SetExportPending(true);
  base.WriteText("the second message");
  return base.WriteMessage();
}

// Each file-changing operation of one store failing in turn.
TEST(EzyStoreFailureTest, AFailingTextOrHeaderWriteLeavesTheAreaAsItWas) {
  int failures = 0;
  int storedWithoutSharedFiles = 0;
  bool complete = false;
  // Each round lets a later change fail. Once n is greater than the number of changes a store
  // makes, nothing fails, complete becomes true and the loop ends; 20 is only an upper bound.
  for (int n = 1; n <= 20 && !complete; ++n) {
    SCOPED_TRACE("failing change " + std::to_string(n));
    dos::TestDir dir;
    {
      EzyMsgBase base;
      base.SetAreaPath(AreaText(dir));
      ASSERT_EQ(base.OpenBase(), 0);
      ASSERT_EQ(EzyBaseTest::Store(base, "All", "the first message"), 0);
    }
    const std::string area = Snapshot(dir, kAreaFiles);
    const std::string shared = SharedSnapshot(dir);
    bool stored = false;
    {
      EzyMsgBase base;
      base.SetAreaPath(AreaText(dir));
      ASSERT_EQ(base.OpenBase(), 0);
      // Armed after OpenBase, so that n counts the changes of the store alone, and gone at the end
      // of the block before the files are read back.
      dos::FaultInjection fault({.failAt = n, .failErrno = EIO});
      // A result of 0 means that text and header are in the area, even if a shared file could not
      // be updated.
      stored = StoreEchoToExport(base) == 0;
    }
    if (!stored) {
      ++failures;
      EXPECT_EQ(Snapshot(dir, kAreaFiles), area);
      EXPECT_EQ(SharedSnapshot(dir), shared) << "nothing counted for a message not stored";
      continue;
    }
    EzyMsgBase base;
    base.SetAreaPath(AreaText(dir));
    ASSERT_EQ(base.OpenBase(), 0);
    EXPECT_EQ(base.GetHighMsgNumber(), 2);
    EXPECT_EQ(EzyBaseTest::ReadAllText(base, 2), "the second message\r");
    const std::string counts = dir.Read("MSG/msgcount.bbs");
    // Area 12 has index 11 in the shared files: its count word is at byte 22 and its export flag
    // at byte 11. Both messages are unreceived, so the addressee index must hold two records.
    complete = U16At(counts, 2 * 11) == 2 && dir.Read("MSG/msgexprt.bbs")[11] == 1 &&
               dir.Read("MSG/msgfast.bbs").size() == 2 * kFastRecordSize;
    if (!complete) ++storedWithoutSharedFiles;
  }
  EXPECT_TRUE(complete);
  EXPECT_EQ(failures, 2) << "the text and the header record";
  EXPECT_GE(storedWithoutSharedFiles, 3) << "the addressee record, the export flag, the count";
}

}  // namespace
}  // namespace msgbase::ezycom
