// A WriteMessage that fails leaves the base as it was: the appended records are cut off again and
// the counters are not raised.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/file.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/hudson/hudson_test_support.h"

namespace msgbase {
namespace {

using namespace hudson;
using hudson_test::OpenBoard;
using hudson_test::Snapshot;
using hudson_test::Store;

const hudson_test::Draft kEchoToExport = {.kind = kEchoArea, .exportPending = true};

TEST(HudsonStoreFailureTest, AnExportListThatCannotBeWrittenUndoesTheStore) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  ASSERT_EQ(Store(*base, {}), 0);
  dir.MakeDir(kEchoExportFileName);  // a folder where the list should be
  std::string before = Snapshot(dir);
  EXPECT_NE(Store(*base, kEchoToExport), 0);
  EXPECT_EQ(Snapshot(dir), before);
  EXPECT_EQ(base->GetHighMsgNumber(), 1);

  std::filesystem::remove(dir / kEchoExportFileName);
  ASSERT_EQ(Store(*base, kEchoToExport), 0);
  EXPECT_EQ(base->GetMsgNumber(), 2);
  EXPECT_EQ(dir.Read(kEchoExportFileName), std::string("\x01\x00", 2));
}

TEST(HudsonStoreFailureTest, UnderTheCallersLockAFailedStoreRaisesNoCounter) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  ASSERT_TRUE(base->LockBase());
  ASSERT_EQ(Store(*base, {}), 0);
  dir.MakeDir(kEchoExportFileName);
  EXPECT_NE(Store(*base, kEchoToExport), 0);
  ASSERT_TRUE(base->UnlockBase());
  BaseInfo info = DecodeBaseInfo(dir.Read(kInfoFileName));
  EXPECT_EQ(info.highMsg, 1);
  EXPECT_EQ(info.totalMsgs, 1);
  EXPECT_EQ(dir.Read(kHeaderFileName).size(), kHeaderRecordSize);
}

TEST(HudsonStoreFailureTest, AFullBaseRefusesAndKeepsItsFiles) {
  struct Case {
    const char* name;
    void (*fill)(const dos::TestDir& dir);
  };
  const Case cases[] = {
      {"message numbers used up",
       [](const dos::TestDir& dir) {
         BaseInfo info = DecodeBaseInfo(dir.Read(kInfoFileName));
         info.highMsg = 0xFFFE;  // the next would be the number of deleted messages
         dir.Write(kInfoFileName, EncodeBaseInfo(info));
       }},
      {"text file full",
       [](const dos::TestDir& dir) {
         std::filesystem::resize_file(dir / kTextFileName, (kMaxTextBlocks + 1) * kTextBlockSize);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::TestDir dir;
    auto base = OpenBoard(dir, 1);
    c.fill(dir);
    std::string before = Snapshot(dir);
    EXPECT_EQ(Store(*base, {}), kBaseFull);
    EXPECT_EQ(Snapshot(dir), before);
  }
}

TEST(HudsonStoreFailureTest, AWriterThatBrokeOffIsNotBuiltUpon) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  ASSERT_EQ(Store(*base, {}), 0);
  // Another writer appended a header and stopped before its index record.
  dir.Write(kHeaderFileName, dir.Read(kHeaderFileName) + dir.Read(kHeaderFileName));
  std::string before = Snapshot(dir);
  EXPECT_EQ(Store(*base, {}), kFilesInconsistent);
  EXPECT_EQ(Snapshot(dir), before);
}

// Run only by the sweep below, in a child process whose platform layer fails one operation.
TEST(HudsonStoreFaultChild, DISABLED_StoreOneMessage) {
  const char* folder = std::getenv("HUDSON_FAULT_FOLDER");
  ASSERT_NE(folder, nullptr);
  HudsonMsgBase base;
  base.SetAreaPath(std::string("001") + folder + "/");
  ASSERT_EQ(base.OpenBase(), 0);
  std::exit(Store(base, kEchoToExport) == 0 ? 0 : 10);
}

// Each file-changing operation of one store failing in turn: every failure leaves the base as it
// was, and once the failure falls after the store, the message is there.
TEST(HudsonStoreFailureTest, EveryFailingFileOperationLeavesTheBaseAsItWas) {
  int failures = 0;
  bool stored = false;
  for (int n = 1; n <= 40 && !stored; ++n) {
    SCOPED_TRACE("failing change " + std::to_string(n));
    dos::TestDir dir;
    {
      auto base = OpenBoard(dir, 1);
      ASSERT_EQ(Store(*base, {}), 0);
    }
    std::string before = Snapshot(dir);
    std::string command =
        "DOS_FAULT=fail=" + std::to_string(n) + ":EIO HUDSON_FAULT_FOLDER='" + dir.Path() + "' '" +
        std::filesystem::read_symlink("/proc/self/exe").string() + "'" +
        " --gtest_also_run_disabled_tests" +
        " --gtest_filter=HudsonStoreFaultChild.DISABLED_StoreOneMessage >/dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 10) << "child exit " << code;
    if (code == 10) {
      ++failures;
      EXPECT_EQ(Snapshot(dir), before);
    } else {
      stored = true;
      auto base = OpenBoard(dir, 1);
      EXPECT_EQ(base->GetHighMsgNumber(), 2);
      EXPECT_EQ(dir.Read(kEchoExportFileName), std::string("\x01\x00", 2));
    }
  }
  EXPECT_TRUE(stored);
  // Header, addressee, index, text, export list (made and written), four commits, the counters
  // and their commit.
  EXPECT_GE(failures, 10);
}

}  // namespace
}  // namespace msgbase
