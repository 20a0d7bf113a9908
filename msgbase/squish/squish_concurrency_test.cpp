// Two processes storing into one base at once: the lock on byte 0 of ".sqd" gives every store its
// own UMSGID and frame, and the index and the counters stay whole.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "msgbase/squish/squish_test_base.h"
#include "msgbase/testing/concurrent_writers.h"

namespace msgbase::squish {
namespace {

using backend_test::Sender;
using backend_test::TextOf;
using backend_test::WriterOf;
using SquishConcurrencyTest = SquishBaseTest;

constexpr int kWriters = 2;
constexpr int kMessagesEach = 500;

// Every tenth store, a writer deletes its own message from five stores before.
bool DeletedLater(int i) { return i % 10 == 4; }

TEST_F(SquishConcurrencyTest, TwoProcessesStoringAtOnce) {
  // The numbers of the writer's own messages; each writer process fills its own copy.
  std::vector<uint32_t> own;
  EXPECT_TRUE(backend_test::StoreConcurrently<SquishMsgBase>(
      AreaText(), kWriters, kMessagesEach, std::chrono::microseconds(200),
      [&own](SquishMsgBase& base, int writer, int i) {
        int failures = Store(base, "Bob", TextOf(Sender(writer, i), i), Sender(writer, i)) != 0;
        own.push_back(static_cast<uint32_t>(base.GetMsgNumber()));
        // Frames are freed and reused while the other writer goes on.
        if (i >= 5 && DeletedLater(i - 5) &&
            SquishProbe::DeleteByUmsgid(base, own[i - 5]) != 0) {
          ++failures;
        }
        return failures;
      }));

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
    EXPECT_TRUE(frames.insert(SquishProbe::GetIndexOfs(reader)).second)
        << "a frame holds two messages";
    walked.push_back(SquishProbe::GetIndexOfs(reader));
    // Each writer's messages follow one another in the order it stored them, less the deleted.
    const std::string from = reader.GetFromName();
    const int writer = WriterOf(from);
    if (writer != lastWriter) ++writerChanges;
    lastWriter = writer;
    int& next = nextOfWriter[writer];
    while (DeletedLater(next)) ++next;
    EXPECT_EQ(from, Sender(writer, next));
    EXPECT_EQ(ReadAllText(reader), TextOf(from, next));
    ++next;
  }
  EXPECT_EQ(walked.size(), static_cast<size_t>(kKept));
  // How often the writers took turns depends on the scheduler (a writer that meets the lock
  // waits 100 ms), so it is recorded, not asserted: the checks above hold for any order.
  RecordProperty("writer_turns", writerChanges);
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
