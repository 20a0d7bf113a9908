// Two processes storing into one area at once: the deny-write open of the text file makes them
// take turns, so every message gets its own record and its own stretch of the text file, and the
// shared count and index see every message, also in an area both of them create.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/os_calls.h"
#include "fidoutil/number_text.h"
#include "msgbase/ezycom/ezycom_test_base.h"
#include "msgbase/testing/concurrent_writers.h"

namespace msgbase::ezycom {
namespace {

using backend_test::Sender;
using backend_test::TextOf;
using backend_test::WriterOf;
using EzyConcurrencyTest = EzyBaseTest;

constexpr int kWriters = 2;
constexpr int kMessagesEach = 500;

TEST_F(EzyConcurrencyTest, TwoProcessesStoringAtOnce) {
  EXPECT_TRUE(backend_test::StoreConcurrently<EzyMsgBase>(
      AreaText(), kWriters, kMessagesEach, std::chrono::microseconds(100),
      [](EzyMsgBase& base, int writer, int i) {
        const std::string sender = Sender(writer, i);
        return Store(base, "Bob", TextOf(sender, i), sender);
      }));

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
    const int writer = WriterOf(from);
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
  // How often the writers took turns depends on the scheduler, so it is recorded, not asserted:
  // the checks above hold for any order.
  RecordProperty("writer_turns", writerChanges);
}

// A second writer that stores into the area at the moment the first, still creating it, puts the
// count file in place.
EzyMsgBase* secondWriter = nullptr;
const dos::OsCalls* realCalls = nullptr;

int StoreWhileTheCountFileIsPutInPlace(const char* from, const char* to) {
  if (secondWriter != nullptr && std::string_view(to).ends_with("/msgcount.bbs")) {
    EzyMsgBase& second = *std::exchange(secondWriter, nullptr);
    EXPECT_EQ(second.OpenBase(), 0);
    EXPECT_EQ(EzyConcurrencyTest::Store(second, "Bob", "second\r"), 0);
  }
  return realCalls->renameNoReplace(from, to);
}

TEST_F(EzyConcurrencyTest, AStoreWhileTheAreaIsCreatedKeepsItsCount) {
  const std::string area = fido::ZeroPad(12, kAreaNumberLength) + dir_.Path() + "/new/";
  EzyMsgBase first;
  EzyMsgBase second;
  first.SetAreaPath(area);
  second.SetAreaPath(area);
  {
    dos::ScopedOsCalls calls;
    realCalls = &calls.Previous();
    calls.Calls().renameNoReplace = StoreWhileTheCountFileIsPutInPlace;
    secondWriter = &second;
    ASSERT_EQ(first.OpenBase(), 0);
  }
  ASSERT_EQ(secondWriter, nullptr) << "the count file was not put in place by a rename";
  ASSERT_EQ(Store(first, "Bob", "first\r"), 0);
  EXPECT_EQ(dir_.Read("new/area1/msgh012.bbs").size(), 2 * kHeaderRecordSize);
  EXPECT_EQ(U16At(dir_.Read("new/msgcount.bbs"), 2 * 11), 2);
  second.CloseBase();
  first.CloseBase();
}

// Both writers find no area and create it. A store made while the other writer was still making
// the message directory's shared files used to lose its count to the zeros of a count file put in
// place after it; the race is narrow, so it is run over fresh directories many times.
TEST_F(EzyConcurrencyTest, TwoProcessesCreatingTheAreaTheyStoreInto) {
  constexpr int kRounds = 100;
  constexpr int kPostsEach = 50;
  for (int round = 0; round < kRounds; ++round) {
    const std::string folder = "new" + std::to_string(round) + "/";
    const std::string area = fido::ZeroPad(12, kAreaNumberLength) + dir_.Path() + "/" + folder;
    ASSERT_TRUE(backend_test::StoreConcurrently<EzyMsgBase>(
        area, kWriters, kPostsEach, std::chrono::microseconds(0),
        [](EzyMsgBase& base, int writer, int i) {
          return Store(base, "Bob", TextOf(Sender(writer, i), i));
        }))
        << "round " << round;
    EXPECT_EQ(dir_.Read(folder + "area1/msgh012.bbs").size(),
              kWriters * kPostsEach * kHeaderRecordSize)
        << "round " << round;
    ASSERT_EQ(U16At(dir_.Read(folder + "msgcount.bbs"), 2 * 11), kWriters * kPostsEach)
        << "round " << round;
  }
}

}  // namespace
}  // namespace msgbase::ezycom
