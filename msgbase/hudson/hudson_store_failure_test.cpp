// A WriteMessage that fails leaves the base as it was: the appended records are cut off again and
// the counters are not raised.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/fault.h"
#include "dos/fault_testing.h"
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

TEST(HudsonStoreFailureTest, AStoreCutsOffWhatADeadWriterLeftUnindexed) {
  for (bool withAddressee : {false, true}) {
    SCOPED_TRACE(withAddressee ? "header and addressee left" : "header left");
    dos::TestDir dir;
    auto base = OpenBoard(dir, 1);  // opened before the other writer died
    ASSERT_EQ(Store(*base, {}), 0);
    Header dead = DecodeHeader(dir.Read(kHeaderFileName));
    dead.msgNum = 2;  // the number it took, never counted
    dir.Write(kHeaderFileName, dir.Read(kHeaderFileName) + EncodeHeader(dead));
    if (withAddressee) dir.Write(kToIndexFileName, dir.Read(kToIndexFileName) + EncodeAddressee("x"));
    ASSERT_EQ(Store(*base, {.text = "next\r"}), 0);
    EXPECT_EQ(base->GetMsgNumber(), 2);
    EXPECT_EQ(base->CheckFiles(), 0);
    EXPECT_EQ(dir.Read(kHeaderFileName).size(), 2 * kHeaderRecordSize);
    base->SeekFirst(2);
    ASSERT_TRUE(base->SeekFound());
    base->ReadHeader();
    EXPECT_EQ(hudson_test::ReadWholeText(*base), "next\r");
  }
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

// The store of a second message into a base of one, in a child process run with the fault.
int RunFaultChild(const dos::TestDir& dir, const std::string& fault) {
  return dos::RunTestInChild("HudsonStoreFaultChild.DISABLED_StoreOneMessage", fault,
                             {{"HUDSON_FAULT_FOLDER", dir.Path()}});
}

// A writer that dies at any point of a store leaves a base that opens and takes the next message:
// what it had not indexed is cut off, no message in the walk lacks its own text, and a whole
// message it did not count yet keeps its own number and is counted.
TEST(HudsonStoreFailureTest, AWriterDyingMidStoreLeavesNoMessageWithoutItsText) {
  bool finished = false;
  for (int n = 1; n <= 40 && !finished; ++n) {
    SCOPED_TRACE("dying before change " + std::to_string(n));
    dos::TestDir dir;
    ASSERT_EQ(Store(*OpenBoard(dir, 1), {.text = "first\r"}), 0);
    int code = RunFaultChild(dir, "crash=" + std::to_string(n));
    ASSERT_TRUE(code == 0 || code == dos::kCrashExitStatus) << "child exit " << code;
    finished = code == 0;
    HudsonMsgBase base;
    base.SetAreaPath(hudson_test::AreaText(dir, 1));
    ASSERT_EQ(base.OpenBase(), 0);
    EXPECT_EQ(base.CheckFiles(), 0);
    ASSERT_EQ(Store(base, {.text = "third\r"}), 0);
    std::vector<std::string> texts;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      EXPECT_EQ(base.GetMsgNumber(), static_cast<int32_t>(texts.size()) + 1);
      texts.push_back(hudson_test::ReadWholeText(base));
    }
    if (texts.size() == 2) {
      EXPECT_EQ(texts, (std::vector<std::string>{"first\r", "third\r"}));
    } else {
      EXPECT_EQ(texts, (std::vector<std::string>{"first\r", "Hello\r", "third\r"}));
    }
    EXPECT_EQ(base.GetMsgCount(), static_cast<int32_t>(texts.size()));
  }
  EXPECT_TRUE(finished);
}

// Each file-changing call of one store failing in turn: every failure leaves the base as it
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
    bool failed = false;
    {
      HudsonMsgBase base;
      base.SetAreaPath(hudson_test::AreaText(dir, 1));
      ASSERT_EQ(base.OpenBase(), 0);
      dos::FaultInjection fault({.failAt = n, .failErrno = EIO});
      failed = Store(base, kEchoToExport) != 0;
    }
    if (failed) {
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
  // Text, header, addressee, index, export list (made and written), four commits, the counters
  // and their commit.
  EXPECT_GE(failures, 10);
}

}  // namespace
}  // namespace msgbase
