// Several writers share one base: two processes open an empty folder and store 500 messages each
// at the same time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/hudson/hudson_test_support.h"

namespace msgbase {
namespace {

using namespace hudson;
using hudson_test::OpenBoard;
using hudson_test::Store;

constexpr int kPerWriter = 500;

std::string MessageText(char writer, int i) {
  return std::string("writer ") + writer + " message " + std::to_string(i) + "\r";
}

// The child's whole life: open its own base object, store, and report by exit code only.
[[noreturn]] void RunWriter(const dos::TestDir& dir, char writer) {
  HudsonMsgBase base;
  base.SetAreaPath(hudson_test::AreaText(dir, 1));
  if (base.OpenBase() != 0) _exit(2);
  for (int i = 0; i < kPerWriter; ++i) {
    if (Store(base, {.from = std::string(1, writer), .text = MessageText(writer, i)}) != 0)
      _exit(3);
    // Writers do other work between messages; the pause lets the other one in while this one
    // is still at work, so the stores interleave and each lock meets counters raised elsewhere.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  _exit(base.CloseBase() == 0 ? 0 : 4);
}

TEST(HudsonConcurrencyTest, TwoProcessesCreatingAndStoringAtOnceLoseNothing) {
  dos::TestDir dir;  // empty: both writers find no base and make it at the same time
  std::vector<pid_t> children;
  for (char writer : {'A', 'B'}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) RunWriter(dir, writer);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  }

  auto base = OpenBoard(dir, 1);
  EXPECT_EQ(base->CheckFiles(), 0);
  EXPECT_EQ(base->GetHighMsgNumber(), 2 * kPerWriter);
  EXPECT_EQ(base->GetTotalMsgs(), 2 * kPerWriter);
  EXPECT_EQ(base->GetMsgCount(), 2 * kPerWriter);
  int next[2] = {0, 0};
  int32_t expectedNumber = 1;
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext(), ++expectedNumber) {
    base->ReadHeader();
    ASSERT_EQ(base->GetMsgNumber(), expectedNumber);
    ASSERT_EQ(base->GetMsgPos(), expectedNumber - 1);
    std::string from = base->GetFromName();
    ASSERT_TRUE(from == "A" || from == "B") << from;
    int& i = next[from == "B"];
    ASSERT_EQ(hudson_test::ReadWholeText(*base), MessageText(from[0], i))
        << "message " << expectedNumber;
    ++i;
  }
  EXPECT_EQ(next[0], kPerWriter);
  EXPECT_EQ(next[1], kPerWriter);
}

}  // namespace
}  // namespace msgbase
