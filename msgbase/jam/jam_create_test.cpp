// Making a base: a creation stopped at any point, or failing for a full disk, leaves no base that
// cannot be opened, and a base left with only its header file by an older version opens again.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/errors.h"
#include "dos/fault.h"
#include "dos/fault_testing.h"
#include "dos/fsops.h"
#include "msgbase/jam/jam_test_base.h"

namespace msgbase::jam {
namespace {

// Run only by the sweep below, in a child process whose platform layer stops one operation.
TEST(JamCreateFaultChild, DISABLED_CreateBase) {
  const char* folder = std::getenv("JAM_FAULT_FOLDER");
  ASSERT_NE(folder, nullptr);
  JamMsgBase base;
  base.SetAreaPath(std::string(folder) + "/MAIL/BASE");
  const int code = base.CreateBase(200, 10);
  // One changing call more, for a crash right after the creation too.
  (void)dos::MakeDir(std::string(folder) + "/AFTER");
  std::exit(code);
}

enum class Stop { kCrash, kCrashLosingUnsynced, kFullDisk };

// A creation ended by a crash at call n (one that also loses what was not made durable, as a
// power cut does), in a child, or failing there for a full disk, here.
int CreateStoppedAt(const dos::TestDir& dir, Stop stop, long n) {
  if (stop != Stop::kFullDisk) {
    const std::string plan =
        "crash=" + std::to_string(n) + (stop == Stop::kCrashLosingUnsynced ? ":lose" : "");
    return dos::RunTestInChild("JamCreateFaultChild.DISABLED_CreateBase", plan,
                               {{"JAM_FAULT_FOLDER", dir.Path()}});
  }
  JamMsgBase base;
  base.SetAreaPath(dir / "MAIL/BASE");
  dos::FaultInjection fault({.failAt = n, .failErrno = ENOSPC});
  return base.CreateBase(200, 10);
}

using JamCreateTest = JamBaseTest;

// After the stopped creation a header file stands only with its data files, as any reader may
// open the base then; a program opens the area as every program does (creating the base when it
// does not exist) and stores a message.
TEST_F(JamCreateTest, ACreationStoppedAnywhereLeavesABaseThatOpens) {
  struct Case {
    Stop stop;
    const char* name;
    int exitCode;  // of the stopped creation
  };
  for (const Case& c : {Case{Stop::kCrash, "crash", dos::kCrashExitStatus},
                        Case{Stop::kCrashLosingUnsynced, "crash losing unsynced data",
                             dos::kCrashExitStatus},
                        Case{Stop::kFullDisk, "full disk", dos::kDiskWriteError}}) {
    bool finished = false;
    for (int n = 1; n <= 20 && !finished; ++n) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(n));
      dos::TestDir dir;
      const int code = CreateStoppedAt(dir, c.stop, n);
      finished = code == 0;
      if (!finished) {
        EXPECT_EQ(code, c.exitCode);
      }
      if (dir.Has("MAIL/base.jhr")) {
        for (const char* extension : {".jdt", ".jdx", ".jlr"}) {
          EXPECT_TRUE(dir.Has(std::string("MAIL/base") + extension)) << extension;
        }
      }
      JamMsgBase base;
      base.SetAreaPath(dir / "MAIL/BASE");
      if (!base.BaseExists()) {
        ASSERT_EQ(base.CreateBase(200, 10), 0);
      }
      ASSERT_EQ(base.OpenBase(), 0);
      EXPECT_EQ(Store(base, "Ann", "Bob", "Hello\r"), 0);
      EXPECT_EQ(base.GetHighMsgNumber(), 1);
      base.CloseBase();
    }
    EXPECT_TRUE(finished) << c.name;
  }
}

// Missing empty files are made again only where nothing can be lost: the header file holds no
// message. With messages in it a missing file is damage, and the open says so.
TEST_F(JamCreateTest, AHeaderFileWithoutItsDataFilesOpensWhileItHoldsNoMessage) {
  base_.CloseBase();
  for (const char* extension : {".jdt", ".jdx", ".jlr"}) {
    std::filesystem::remove(dir_ / (std::string("MAIL/base") + extension));
  }
  ASSERT_EQ(base_.OpenBase(), 0);
  EXPECT_EQ(Read(".jdt") + Read(".jdx") + Read(".jlr"), "");
  EXPECT_TRUE(dir_.Has("MAIL/base.jdt") && dir_.Has("MAIL/base.jdx") && dir_.Has("MAIL/base.jlr"));
  ASSERT_EQ(Store("Ann", "Bob", "Hello\r"), 0);
  base_.CloseBase();

  std::filesystem::remove(dir_ / "MAIL/base.jdx");
  EXPECT_EQ(base_.OpenBase(), dos::kFileNotFound);
  EXPECT_FALSE(dir_.Has("MAIL/base.jdx"));
}

}  // namespace
}  // namespace msgbase::jam
