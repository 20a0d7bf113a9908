// Two processes storing into one area at once: the deny-write open of the text file makes them
// take turns, so every message gets its own record and its own stretch of the text file, and the
// shared count and index see every message.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/ezycom/ezycom_test_base.h"

namespace msgbase::ezycom {
namespace {

using EzyConcurrencyTest = EzyBaseTest;

constexpr int kWriters = 2;
constexpr int kMessagesEach = 500;

std::string Sender(int writer, int i) {
  return "Writer " + std::to_string(writer) + " " + std::to_string(i);
}

// Texts of varying length, so that a text written at a stale offset would show.
std::string TextOf(const std::string& sender, int i) {
  return "text of " + sender + std::string(static_cast<size_t>(i % 7) * 10, '.') + "\r";
}

TEST_F(EzyConcurrencyTest, TwoProcessesStoringAtOnce) {
  // The writers start together when the pipe is closed, so their stores interleave.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(start[1]);
      char ignored;
      if (read(start[0], &ignored, 1) != 0) _exit(2);
      EzyMsgBase base;
      base.SetAreaPath(AreaText());
      int failures = base.OpenBase() != 0 ? 1 : 0;
      for (int i = 0; i < kMessagesEach && failures == 0; ++i) {
        const std::string sender = Sender(writer, i);
        if (Store(base, "Bob", TextOf(sender, i), sender) != 0) ++failures;
        // A pause as between two messages of a tosser, so the other writer gets its turns.
        usleep(100);
      }
      base.CloseBase();
      _exit(failures);
    }
    children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }

  constexpr int kStored = kWriters * kMessagesEach;
  const std::string headers = Headers();
  EXPECT_EQ(headers.size(), kStored * kHeaderRecordSize);
  EXPECT_EQ(base_.GetHighMsgNumber(), kStored);
  EXPECT_EQ(U16At(Read("msgcount.bbs"), 2 * 11), kStored);
  const std::string fast = Read("msgfast.bbs");
  ASSERT_EQ(fast.size(), kStored * kFastRecordSize);

  std::map<int, int> nextOfWriter;
  int lastWriter = -1;
  int writerChanges = 0;
  int64_t textEnd = 0;
  std::vector<bool> indexed(kStored + 1, false);
  for (size_t at = 0; at < fast.size(); at += kFastRecordSize) {
    const int number = U16At(fast, at + kFastNumberOffset);
    ASSERT_TRUE(number >= 1 && number <= kStored);
    EXPECT_FALSE(indexed[number]) << "message " << number << " indexed twice";
    indexed[number] = true;
  }
  for (base_.SeekFirst(1); base_.SeekFound(); base_.SeekNext()) {
    const int32_t number = base_.GetMsgNumber();
    base_.ReadHeader();
    // The texts lie one after the other in the order of their records.
    const std::string_view record =
        std::string_view(headers).substr((number - 1) * kHeaderRecordSize, kHeaderRecordSize);
    EXPECT_EQ(U32At(record, kTextOffsetOffset), textEnd) << "message " << number;
    textEnd += U32At(record, kTextLengthOffset);
    // Each writer's messages follow one another in the order it stored them.
    const std::string from = base_.GetFromName();
    const int writer = from[7] - '0';
    if (writer != lastWriter) ++writerChanges;
    lastWriter = writer;
    int& next = nextOfWriter[writer];
    EXPECT_EQ(from, Sender(writer, next));
    EXPECT_EQ(ReadAllText(base_, number), TextOf(from, next));
    ++next;
  }
  EXPECT_EQ(textEnd, static_cast<int64_t>(Texts().size()));
  EXPECT_EQ(nextOfWriter[0], kMessagesEach);
  EXPECT_EQ(nextOfWriter[1], kMessagesEach);
  EXPECT_GT(writerChanges, 2) << "one writer stored all its messages before the other began";
}

}  // namespace
}  // namespace msgbase::ezycom
