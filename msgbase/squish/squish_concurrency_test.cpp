// Two processes storing into one base at once: the lock on byte 0 of ".sqd" gives every store its
// own UMSGID and frame, and the index and the counters stay whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "msgbase/squish/squish_test_base.h"

namespace msgbase::squish {
namespace {

using SquishConcurrencyTest = SquishBaseTest;

constexpr int kWriters = 2;
constexpr int kMessagesEach = 500;

std::string Sender(int writer, int i) {
  return "Writer " + std::to_string(writer) + " " + std::to_string(i);
}

// Texts of varying length, so that freed frames fit some later messages and not others.
std::string TextOf(const std::string& sender, int i) {
  return "text of " + sender + std::string(static_cast<size_t>(i % 7) * 10, '.') + "\r";
}

// Every tenth store, a writer deletes its own message from five stores before.
bool DeletedLater(int i) { return i % 10 == 4; }

TEST_F(SquishConcurrencyTest, TwoProcessesStoringAtOnce) {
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
      SquishMsgBase base;
      base.SetAreaPath(AreaText());
      int failures = base.OpenBase() != 0 ? 1 : 0;
      std::vector<uint32_t> own;
      for (int i = 0; i < kMessagesEach && failures == 0; ++i) {
        if (Store(base, "Bob", TextOf(Sender(writer, i), i), Sender(writer, i)) != 0) ++failures;
        own.push_back(static_cast<uint32_t>(base.GetMsgNumber()));
        // Frames are freed and reused while the other writer goes on.
        if (i >= 5 && DeletedLater(i - 5) && base.DeleteByUmsgid(own[i - 5]) != 0) ++failures;
        // A pause as between two messages of a tosser, so the other writer gets its turns.
        usleep(200);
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
  constexpr int kKept = kStored - kWriters * (kMessagesEach / 10);
  SquishMsgBase reader;
  reader.SetAreaPath(AreaText());
  ASSERT_EQ(reader.OpenBase(), 0);
  EXPECT_EQ(reader.GetHighMsgNumber(), kStored);
  EXPECT_EQ(reader.GetMsgCount(), kKept);
  EXPECT_EQ(Read(".sqi").size(), kKept * kIndexRecordSize);
  std::map<int, int> nextOfWriter;
  std::set<int64_t> frames;
  std::vector<int64_t> walked;
  int32_t lastNumber = 0;
  int lastWriter = 0;
  int writerChanges = 0;
  for (reader.SeekFirst(1); reader.SeekFound(); reader.SeekNext()) {
    reader.ReadHeader();
    EXPECT_GT(reader.GetMsgNumber(), lastNumber);
    lastNumber = reader.GetMsgNumber();
    EXPECT_TRUE(frames.insert(reader.GetIndexOfs()).second) << "a frame holds two messages";
    walked.push_back(reader.GetIndexOfs());
    // Each writer's messages follow one another in the order it stored them, less the deleted.
    const std::string from = reader.GetFromName();
    const int writer = from[7] - '0';
    if (writer != lastWriter) ++writerChanges;
    lastWriter = writer;
    int& next = nextOfWriter[writer];
    while (DeletedLater(next)) ++next;
    EXPECT_EQ(from, Sender(writer, next));
    EXPECT_EQ(ReadAllText(reader), TextOf(from, next));
    ++next;
  }
  EXPECT_EQ(walked.size(), static_cast<size_t>(kKept));
  // A writer that meets the lock waits 100 ms, so the turns are long; but there are turns.
  EXPECT_GT(writerChanges, 1) << "one writer stored all its messages before the other began";
  // The message chain visits the same frames in the same order; the free chain the others.
  const std::string sqd = Read(".sqd");
  auto chainFrom = [&](size_t field) {
    std::vector<int64_t> chain;
    for (uint32_t at = U32At(sqd, field); at != 0 && chain.size() <= kStored;
         at = U32At(sqd, at + kFrameNextOffset)) {
      chain.push_back(at);
    }
    return chain;
  };
  EXPECT_EQ(chainFrom(kBaseBeginFrameOffset), walked);
  for (int64_t free : chainFrom(kBaseFreeFrameOffset)) {
    EXPECT_EQ(frames.count(free), 0u);
    EXPECT_EQ(U16At(sqd, free + kFrameTypeOffset), kFreeFrame);
  }
}

}  // namespace
}  // namespace msgbase::squish
