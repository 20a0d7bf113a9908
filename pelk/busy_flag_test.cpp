/*
 * Takes and releases flags in a test folder and checks the file itself as well as Held(), since
 * Take answers Ok whether or not it got the flag. Another holder is played by a file written by
 * hand: the parent's process id stands for a live one, an ended process's id for a stale one. A
 * wait of zero has Take answer without sleeping.
 */
#include "pelk/busy_flag.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "dos/ended_process_id.h"
#include "dos/errors.h"
#include "dos/scoped_env.h"
#include "dos/test_dir.h"

namespace pelk {
namespace {

using std::chrono::milliseconds;

const std::string kOurs = std::to_string(getpid()) + "\n";

TEST(BusyFlag, HoldsOurProcessIdUntilReleased) {
  dos::TestDir dir;
  const std::string path = dir / "01180002.bsy";
  {
    BusyFlag flag;
    ASSERT_TRUE(flag.Take(path, milliseconds(0)).Ok());
    EXPECT_TRUE(flag.Held());
    EXPECT_EQ(dir.Read("01180002.bsy"), kOurs);
    EXPECT_TRUE(flag.Release().Ok());
    EXPECT_FALSE(dir.Has("01180002.bsy"));
    // Taken again and not released, so that the end of the block has a held flag to remove.
    ASSERT_TRUE(flag.Take(path, milliseconds(0)).Ok());
  }
  EXPECT_FALSE(dir.Has("01180002.bsy"));  // the destructor gives it up too
}

// Another program's flag is left alone: a running process's, one without an id (being written
// as we look), and our own (another part of this run holds it).
TEST(BusyFlag, AFlagOfALiveProcessOrWithoutAnIdIsLeftAlone) {
  dos::TestDir dir;
  for (const std::string& text : {std::to_string(getppid()) + "\n", std::string(""),
                                  std::string("binkd\n"), kOurs}) {
    SCOPED_TRACE(text);
    dir.Write("held.bsy", text);
    BusyFlag flag;
    // With no wait the deadline has passed at the first look, so a busy flag ends Take after one
    // try.
    ASSERT_TRUE(flag.Take(dir / "held.bsy", milliseconds(0)).Ok());
    EXPECT_FALSE(flag.Held());
    EXPECT_EQ(dir.Read("held.bsy"), text);
  }
}

TEST(BusyFlag, AFlagOfAnEndedProcessIsRemovedAndTaken) {
  dos::TestDir dir;
  // The second text has a leading blank and no line end; reading skips the blank and stops where
  // the digits do, so both name the same process.
  for (const std::string& text : {std::to_string(dos::EndedProcessId()) + "\n",
                                  " " + std::to_string(dos::EndedProcessId())}) {
    dir.Write("stale.bsy", text);
    BusyFlag flag;
    ASSERT_TRUE(flag.Take(dir / "stale.bsy", milliseconds(0)).Ok());
    EXPECT_TRUE(flag.Held());
    EXPECT_EQ(dir.Read("stale.bsy"), kOurs);
  }
}

TEST(BusyFlag, WaitsForTheHolderToLetGo) {
  dos::TestDir dir;
  dir.Write("busy.bsy", std::to_string(getppid()));
  std::thread holder([&] {
    std::this_thread::sleep_for(milliseconds(200));
    std::filesystem::remove(dir / "busy.bsy");
  });
  BusyFlag flag;
  const dos::Status taken = flag.Take(dir / "busy.bsy", std::chrono::seconds(5));
  // Joined before any ASSERT can return: destroying a thread that is still joinable ends the whole
  // program.
  holder.join();
  ASSERT_TRUE(taken.Ok());
  EXPECT_TRUE(flag.Held());
}

TEST(BusyFlag, AFolderThatIsNotThereIsTheFailure) {
  dos::TestDir dir;
  BusyFlag flag;
  // The temporary is made in the flag's own folder, so a missing folder already fails there, and
  // Take waits only on kFileExists.
  const dos::Status taken = flag.Take(dir / "none/01180002.bsy", milliseconds(0));
  EXPECT_EQ(taken.Code(), dos::kPathNotFound);
  EXPECT_FALSE(flag.Held());
}

TEST(BusyFlag, TheWaitComesFromTheEnvironment) {
  {
    dos::ScopedEnv wait(kBusyWaitVariable, "3");
    EXPECT_EQ(BusyFlagWait(), std::chrono::seconds(3));
  }
  for (const char* value : {static_cast<const char*>(nullptr), "", "soon", "-1"}) {
    dos::ScopedEnv wait(kBusyWaitVariable, value);
    EXPECT_EQ(BusyFlagWait(), std::chrono::seconds(kDefaultBusyWaitSeconds));
  }
}

}  // namespace
}  // namespace pelk
