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
#include "msgbase/jam/jam_test_base.h"

namespace msgbase::jam {
namespace {

// Run only by the sweep below, in a child process whose platform layer stops one operation.
TEST(JamCreateFaultChild, DISABLED_CreateBase) {
  const char* folder = std::getenv("JAM_FAULT_FOLDER");
  ASSERT_NE(folder, nullptr);
  JamMsgBase base;
  base.SetAreaPath(std::string(folder) + "/MAIL/BASE");
  std::exit(base.CreateBase(200, 10));
}

// A creation ended by a crash at call n, in a child, or failing there for a full disk, here.
int CreateStoppedAt(const dos::TestDir& dir, bool crash, long n) {
  if (crash) {
    return dos::RunTestInChild("JamCreateFaultChild.DISABLED_CreateBase",
                               "crash=" + std::to_string(n), {{"JAM_FAULT_FOLDER", dir.Path()}});
  }
  JamMsgBase base;
  base.SetAreaPath(dir / "MAIL/BASE");
  dos::FaultInjection fault({.failAt = n, .failErrno = ENOSPC});
  return base.CreateBase(200, 10);
}

using JamCreateTest = JamBaseTest;

// After the stopped creation a program opens the area as every program does (creating the base
// when it does not exist) and stores a message.
TEST_F(JamCreateTest, ACreationStoppedAnywhereLeavesABaseThatOpens) {
  struct Stop {
    bool crash;
    int exitCode;  // of the stopped creation
  };
  for (const Stop& stop : {Stop{true, dos::kCrashExitStatus}, Stop{false, dos::kDiskWriteError}}) {
    bool finished = false;
    for (int n = 1; n <= 20 && !finished; ++n) {
      SCOPED_TRACE((stop.crash ? "crash at " : "full disk at ") + std::to_string(n));
      dos::TestDir dir;
      const int code = CreateStoppedAt(dir, stop.crash, n);
      finished = code == 0;
      if (!finished) {
        EXPECT_EQ(code, stop.exitCode);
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
    EXPECT_TRUE(finished) << (stop.crash ? "crash" : "full disk");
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
