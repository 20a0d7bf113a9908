// Making a base: a creation stopped at any point, or failing for a full disk, leaves no base that
// cannot be opened, and a base left with only its header file by an older version opens again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/errors.h"
#include "msgbase/jam/jam_test_base.h"

namespace msgbase::jam {
namespace {

constexpr int kCrashExit = 99;  // the platform layer's exit for crash=N

// Run only by the sweep below, in a child process whose platform layer stops one operation.
TEST(JamCreateFaultChild, DISABLED_CreateBase) {
  const char* folder = std::getenv("JAM_FAULT_FOLDER");
  ASSERT_NE(folder, nullptr);
  JamMsgBase base;
  base.SetAreaPath(std::string(folder) + "/MAIL/BASE");
  std::exit(base.CreateBase(200, 10));
}

int CreateInChild(const dos::TestDir& dir, const std::string& fault) {
  const std::string command =
      "DOS_FAULT=" + fault + " JAM_FAULT_FOLDER='" + dir.Path() + "' '" +
      std::filesystem::read_symlink("/proc/self/exe").string() + "'" +
      " --gtest_also_run_disabled_tests --gtest_filter=JamCreateFaultChild.DISABLED_CreateBase" +
      " >/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status)) << status;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using JamCreateTest = JamBaseTest;

// After the stopped creation a program opens the area as every program does (creating the base
// when it does not exist) and stores a message.
TEST_F(JamCreateTest, ACreationStoppedAnywhereLeavesABaseThatOpens) {
  struct Stop {
    const char* fault;  // DOS_FAULT with %d for the operation
    int exitCode;       // of the stopped creation
  };
  for (const Stop& stop : {Stop{"crash=%d", kCrashExit}, Stop{"fail=%d:ENOSPC", dos::kDiskWriteError}}) {
    bool finished = false;
    for (int n = 1; n <= 20 && !finished; ++n) {
      char fault[32];
      std::snprintf(fault, sizeof fault, stop.fault, n);
      SCOPED_TRACE(fault);
      dos::TestDir dir;
      const int code = CreateInChild(dir, fault);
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
    EXPECT_TRUE(finished) << stop.fault;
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
