// Several processes storing into one base at once: the lock on byte 0 of ".jhr" makes every store
// succeed with its own number and keeps ActiveMsgs and ModCounter right.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "msgbase/jam/jam_test_base.h"

namespace msgbase::jam {
namespace {

using JamConcurrencyTest = JamBaseTest;

constexpr int kWriters = 2;
constexpr int kMessagesEach = 500;

std::string Sender(int writer, int i) {
  return "Writer " + std::to_string(writer) + " " + std::to_string(i);
}

TEST_F(JamConcurrencyTest, TwoProcessesStoringAtOnce) {
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      JamMsgBase base;
      base.SetAreaPath(AreaText());
      int failures = base.OpenBase() != 0 ? 1 : 0;
      for (int i = 0; i < kMessagesEach && failures == 0; ++i) {
        if (Store(base, Sender(writer, i), "Bob", "text of " + Sender(writer, i) + "\r") != 0) {
          ++failures;
        }
      }
      base.CloseBase();
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }

  constexpr int kTotal = kWriters * kMessagesEach;
  JamMsgBase reader;
  reader.SetAreaPath(AreaText());
  ASSERT_EQ(reader.OpenBase(), 0);
  EXPECT_EQ(reader.GetHighMsgNumber(), kTotal);
  EXPECT_EQ(reader.GetMsgCount(), kTotal);
  EXPECT_EQ(U32At(Read(".jhr"), kBaseModCounterOffset), static_cast<uint32_t>(kTotal));
  std::map<int, int> nextOfWriter;
  int expectedNumber = 1;
  for (reader.SeekFirst(1); reader.SeekFound(); reader.SeekNext()) {
    reader.ReadHeader();
    EXPECT_EQ(reader.GetMsgNumber(), expectedNumber++);
    std::string from = reader.GetFromName();
    EXPECT_EQ(ReadAllText(reader), "text of " + from + "\r");
    // Each writer's messages follow one another in the order it stored them.
    int writer = from[7] - '0';
    EXPECT_EQ(from, Sender(writer, nextOfWriter[writer]++));
  }
  EXPECT_EQ(expectedNumber, kTotal + 1);
}

}  // namespace
}  // namespace msgbase::jam
