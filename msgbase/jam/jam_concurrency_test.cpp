// Several processes storing into one base at once: the lock on byte 0 of ".jhr" makes every store
// succeed with its own number and keeps ActiveMsgs and ModCounter right.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "msgbase/jam/jam_test_base.h"
#include "msgbase/testing/concurrent_writers.h"

namespace msgbase::jam {
namespace {

using backend_test::Sender;
using backend_test::WriterOf;
using JamConcurrencyTest = JamBaseTest;

constexpr int kWriters = 2;
constexpr int kMessagesEach = 500;

TEST_F(JamConcurrencyTest, TwoProcessesStoringAtOnce) {
  EXPECT_TRUE(backend_test::StoreConcurrently<JamMsgBase>(
      AreaText(), kWriters, kMessagesEach, std::chrono::microseconds(0),
      [this](JamMsgBase& base, int writer, int i) {
        return Store(base, Sender(writer, i), "Bob", "text of " + Sender(writer, i) + "\r");
      }));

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
    int writer = WriterOf(from);
    EXPECT_EQ(from, Sender(writer, nextOfWriter[writer]++));
  }
  EXPECT_EQ(expectedNumber, kTotal + 1);
}

}  // namespace
}  // namespace msgbase::jam
