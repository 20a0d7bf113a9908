// Several writers share one base: processes that open an empty folder and store at the same time,
// and a base opened while another writer is in the middle of a store.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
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

// Like a program run once per message: every writer opens the base afresh for each message, so
// opening meets the other writers' stores at every stage.
constexpr int kShortWriters = 8;
constexpr int kOpensEach = 60;

[[noreturn]] void RunShortLivedWriter(const dos::TestDir& dir, int board) {
  int failures = 0;
  for (int i = 0; i < kOpensEach; ++i) {
    HudsonMsgBase base;
    base.SetAreaPath(hudson_test::AreaText(dir, board));
    if (base.OpenBase() != 0 ||
        Store(base, {.text = MessageText(static_cast<char>('0' + board), i)}) != 0 ||
        base.CloseBase() != 0) {
      ++failures;
    }
  }
  _exit(failures);
}

TEST(HudsonConcurrencyTest, WritersOpeningTheBaseForEveryMessageAllStore) {
  dos::TestDir dir;  // empty: the first writers make the base while others already store
  std::vector<pid_t> children;
  for (int board = 1; board <= kShortWriters; ++board) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) RunShortLivedWriter(dir, board);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "failed opens or stores: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }

  std::set<int32_t> numbers;
  for (int board = 1; board <= kShortWriters; ++board) {
    auto base = OpenBoard(dir, board);
    EXPECT_EQ(base->GetMsgCount(), kOpensEach) << "board " << board;
    int i = 0;
    for (base->SeekFirst(1); base->SeekFound(); base->SeekNext(), ++i) {
      base->ReadHeader();
      EXPECT_TRUE(numbers.insert(base->GetMsgNumber()).second) << base->GetMsgNumber();
      ASSERT_EQ(hudson_test::ReadWholeText(*base), MessageText(static_cast<char>('0' + board), i));
    }
    EXPECT_EQ(i, kOpensEach) << "board " << board;
    if (board == kShortWriters) {
      EXPECT_EQ(base->CheckFiles(), 0);
      EXPECT_EQ(base->GetHighMsgNumber(), kShortWriters * kOpensEach);
      EXPECT_EQ(base->GetTotalMsgs(), kShortWriters * kOpensEach);
    }
  }
  ASSERT_EQ(numbers.size(), size_t{kShortWriters * kOpensEach});
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), kShortWriters * kOpensEach);
}

// Open descriptors of this process on the file.
int OpenCount(const std::string& path) {
  int count = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
    if (std::filesystem::read_symlink(entry.path(), ignored) == path) ++count;
  }
  return count;
}

TEST(HudsonConcurrencyTest, OpeningDuringAnotherWritersStoreWaitsForItsLock) {
  struct Case {
    const char* name;
    bool writerFinishes;  // false: the files stay out of step, and not as a dead store leaves them
    uint16_t expected;
  };
  const Case cases[] = {
      {"the store is finished", true, 0},
      {"a header too many, its number given before", false, kFilesInconsistent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::TestDir dir;
    ASSERT_EQ(Store(*OpenBoard(dir, 1), {}), 0);
    const std::string header = dir.Read(kHeaderFileName);
    const std::string addressee = dir.Read(kToIndexFileName);
    const std::string index = dir.Read(kIndexFileName);

    // The other writer holds the lock and has appended its header, not yet the rest.
    dos::File writer;
    ASSERT_EQ(writer.Open(dir / kInfoFileName, dos::Access::kReadWrite).Code(), 0);
    ASSERT_EQ(writer.Lock(kLockOffset, kLockLength).Code(), 0);
    dir.Write(kHeaderFileName, header + header);
    const int opensBefore = OpenCount(dir / kInfoFileName);

    std::atomic<bool> done = false;
    uint16_t result = 0;
    std::thread opener([&] {
      HudsonMsgBase base;
      base.SetAreaPath(hudson_test::AreaText(dir, 1));
      result = base.OpenBase();
      done = true;
    });
    // Once the opener has msginfo.bbs open it has seen the files out of step.
    while (!done && OpenCount(dir / kInfoFileName) == opensBefore) std::this_thread::yield();
    if (c.writerFinishes) {
      dir.Write(kToIndexFileName, addressee + addressee);
      dir.Write(kIndexFileName, index + index);
    }
    EXPECT_EQ(writer.Unlock(kLockOffset, kLockLength).Code(), 0);
    opener.join();
    EXPECT_EQ(result, c.expected);
  }
}

TEST(HudsonConcurrencyTest, CreatingABaseAnotherWriterMadeKeepsItsMessages) {
  dos::TestDir dir;
  ASSERT_EQ(Store(*OpenBoard(dir, 1), {}), 0);
  const std::string before = hudson_test::Snapshot(dir);
  HudsonMsgBase late;  // it found no base a moment ago
  late.SetAreaPath(hudson_test::AreaText(dir, 1));
  EXPECT_EQ(late.CreateBase(100, 100), 0);
  EXPECT_EQ(hudson_test::Snapshot(dir), before);
}

}  // namespace
}  // namespace msgbase
