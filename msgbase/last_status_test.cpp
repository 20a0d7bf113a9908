// Each base keeps its own last failure: threads using different bases at once never see each
// other's.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "dos/errors.h"
#include "dos/test_dir.h"
#include "msgbase/jam/jam_msg_base.h"

namespace msgbase {
namespace {

constexpr int kRounds = 2000;

// A JAM base made in the folder, its last-read file removed so that last-read calls fail.
void MakeBaseWithoutLastRead(JamMsgBase& base, const dos::TestDir& dir, const std::string& name) {
  base.SetAreaPath(dir / name);
  ASSERT_EQ(base.CreateBase(0, 0), 0);
  ASSERT_EQ(base.OpenBase(), 0);
  ASSERT_TRUE(std::filesystem::remove(dir / (name + ".jlr")));
}

TEST(LastStatus, TwoThreadsWithTwoBasesSeeOnlyTheirOwnFailures) {
  dos::TestDir dir;
  JamMsgBase failing;
  JamMsgBase sound;
  MakeBaseWithoutLastRead(failing, dir, "failing");
  sound.SetAreaPath(dir / "sound");
  ASSERT_EQ(sound.CreateBase(0, 0), 0);
  ASSERT_EQ(sound.OpenBase(), 0);

  std::atomic<int> wrongFailures{0};
  std::atomic<int> strayFailures{0};
  std::thread failer([&] {
    for (int i = 0; i < kRounds; ++i) {
      failing.SetLastRead(1, i);
      const dos::Status& status = failing.LastStatus();
      if (status.Code() != dos::kFileNotFound || status.Path() != dir / "failing.jlr") {
        ++wrongFailures;
      }
    }
  });
  std::thread reader([&] {
    for (int i = 0; i < kRounds; ++i) {
      sound.SetLastRead(1, i);
      if (!sound.LastStatus().Ok() || sound.GetLastRead(1) != i) ++strayFailures;
    }
  });
  failer.join();
  reader.join();
  EXPECT_EQ(wrongFailures, 0);
  EXPECT_EQ(strayFailures, 0);
  EXPECT_EQ(failing.LastStatus().Message(),
            "open " + (dir / "failing.jlr") + ": error 2 (file not found)");
}

}  // namespace
}  // namespace msgbase
