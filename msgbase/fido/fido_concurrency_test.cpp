// Many processes storing into one folder at once: each message takes its number by a rename that
// never replaces, and a writer that finds a number taken moves on to the next, so every message
// is stored once, under a number of its own, and nothing composed is left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "msgbase/fido/fido_msg_base.h"
#include "msgbase/testing/backend_test_base.h"
#include "msgbase/testing/concurrent_writers.h"

namespace msgbase {
namespace {

using backend_test::Sender;
using backend_test::TextOf;

class FidoConcurrencyTest : public backend_test::BackendMessageTest<FidoMsgBase> {
 protected:
  void SetUp() override {
    dir_.MakeDir("net");
    base_.SetAreaPath(Folder());
  }
  std::string Folder() const { return dir_ / "net"; }
};

constexpr int kWriters = 16;
constexpr int kMessagesEach = 50;

TEST_F(FidoConcurrencyTest, SixteenProcessesStoringIntoOneFolder) {
  ASSERT_TRUE(backend_test::StoreConcurrently<FidoMsgBase>(
      Folder(), kWriters, kMessagesEach, std::chrono::microseconds(0),
      [](FidoMsgBase& base, int writer, int i) {
        const std::string sender = Sender(writer, i);
        return Store(base, "Bob", TextOf(sender, i), sender);
      }));

  constexpr int kStored = kWriters * kMessagesEach;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
    EXPECT_EQ(entry.path().extension(), ".msg") << entry.path() << " left behind";
    ++files;
  }
  EXPECT_EQ(files, kStored);
  ASSERT_EQ(base_.OpenBase(), 0);
  EXPECT_EQ(base_.GetMsgCount(), kStored);
  std::map<std::string, int> storedAs;
  for (base_.SeekFirst(1); base_.SeekFound(); base_.SeekNext()) {
    base_.ReadHeader();
    const std::string from = base_.GetFromName();
    EXPECT_TRUE(storedAs.emplace(from, base_.GetMsgNumber()).second)
        << from << " stored as " << storedAs[from] << " and " << base_.GetMsgNumber();
  }
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kMessagesEach; ++i) {
      EXPECT_EQ(storedAs.count(Sender(writer, i)), 1u) << Sender(writer, i) << " not stored";
    }
  }
}

}  // namespace
}  // namespace msgbase
