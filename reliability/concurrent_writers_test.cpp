// Eight processes store 500 messages each into one base at the same time, every message by its
// own run of `msgtool post`, as programs of a BBS do. Afterwards every message is there once with
// its own text, under the number its writer was told, numbers are unique, and the counters in the
// base files agree. Hudson writers each post to their own board of the one base, so the counts per
// board are checked too; the other formats take all 4000 messages into one area.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos/spawn.h"
#include "dos/test_dir.h"
#include "fidoutil/byte_codec.h"
#include "msgbase/ezycom/ezycom_format.h"
#include "msgbase/factory.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/jam/jam_format.h"
#include "msgbase/squish/squish_format.h"
#include "reliability/json_fields.h"

namespace {

constexpr int kWriters = 8;
constexpr int kMessagesEach = 500;
constexpr int kTotal = kWriters * kMessagesEach;

const std::string kMsgtool = std::string(PELK_BIN_DIR) + "/msgtool";

std::string Subject(int writer, int i) {
  return "W" + std::to_string(writer) + " M" + std::to_string(i);
}

std::string Body(const std::string& subject) { return "Body of " + subject + "\n"; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t FileSize(const std::string& path) { return static_cast<int64_t>(ReadFile(path).size()); }

uint32_t U32At(const std::string& bytes, size_t offset) {
  fido::ByteReader reader(bytes);
  reader.SeekTo(offset);
  return reader.U32();
}

uint16_t U16At(const std::string& bytes, size_t offset) {
  fido::ByteReader reader(bytes);
  reader.SeekTo(offset);
  return reader.U16();
}

// One format under test: where each writer posts, which areas hold the messages, and the check
// of the counters the format keeps in its files.
struct BaseCase {
  const char* name;
  std::function<std::string(const std::string& dir, int writer)> areaOfWriter;
  std::function<void(const std::string& dir)> checkCounters;
};

// Test names and failure messages show the format.
void PrintTo(const BaseCase& base, std::ostream* out) { *out << base.name; }

void CheckJamCounters(const std::string& dir) {
  namespace jam = msgbase::jam;
  const std::string header = ReadFile(dir + "/area.jhr");
  ASSERT_GE(header.size(), jam::kBaseHeaderSize);
  EXPECT_EQ(U32At(header, jam::kBaseActiveMsgsOffset), static_cast<uint32_t>(kTotal));
  EXPECT_EQ(U32At(header, jam::kBaseModCounterOffset), static_cast<uint32_t>(kTotal));
  EXPECT_EQ(U32At(header, jam::kBaseMsgNumOffset), 1u);
  EXPECT_EQ(FileSize(dir + "/area.jdx"), int64_t{kTotal} * int64_t{jam::kIndexRecordSize});
}

void CheckHudsonCounters(const std::string& dir) {
  namespace hudson = msgbase::hudson;
  const hudson::BaseInfo info = hudson::DecodeBaseInfo(ReadFile(dir + "/msginfo.bbs"));
  EXPECT_EQ(info.lowMsg, 1);
  EXPECT_EQ(info.highMsg, kTotal);
  EXPECT_EQ(info.totalMsgs, kTotal);
  for (unsigned board = 1; board <= hudson::kBoardCount; ++board) {
    EXPECT_EQ(info.activeMsgs[board - 1], board <= kWriters ? kMessagesEach : 0) << board;
  }
  EXPECT_EQ(FileSize(dir + "/msgidx.bbs"), int64_t{kTotal} * int64_t{hudson::kIndexRecordSize});
  EXPECT_EQ(FileSize(dir + "/msgtoidx.bbs"), int64_t{kTotal} * int64_t{hudson::kToIndexRecordSize});
  EXPECT_EQ(FileSize(dir + "/msghdr.bbs"), int64_t{kTotal} * int64_t{hudson::kHeaderRecordSize});
}

void CheckSquishCounters(const std::string& dir) {
  namespace squish = msgbase::squish;
  const std::string header = ReadFile(dir + "/area.sqd");
  ASSERT_GE(header.size(), squish::kBaseHeaderSize);
  EXPECT_EQ(U32At(header, squish::kBaseNumMsgsOffset), static_cast<uint32_t>(kTotal));
  EXPECT_EQ(U32At(header, squish::kBaseHighMsgOffset), static_cast<uint32_t>(kTotal));
  EXPECT_EQ(U32At(header, squish::kBaseNextUmsgidOffset), static_cast<uint32_t>(kTotal + 1));
  EXPECT_EQ(U16At(header, squish::kBaseFrameHeaderSizeOffset), squish::kFrameHeaderSize);
  EXPECT_EQ(FileSize(dir + "/area.sqi"), int64_t{kTotal} * int64_t{squish::kIndexRecordSize});
}

void CheckEzycomCounters(const std::string& dir) {
  namespace ezycom = msgbase::ezycom;
  EXPECT_EQ(FileSize(dir + "/area1/msgh001.bbs"),
            int64_t{kTotal} * int64_t{ezycom::kHeaderRecordSize});
  EXPECT_EQ(U16At(ReadFile(dir + "/" + ezycom::kCountFileName), 0), kTotal);
  // One addressee record per message, none twice.
  const std::string fast = ReadFile(dir + "/" + ezycom::kFastFileName);
  ASSERT_EQ(fast.size(), size_t{kTotal} * ezycom::kFastRecordSize);
  std::set<uint32_t> indexed;
  for (size_t at = 0; at < fast.size(); at += ezycom::kFastRecordSize) {
    const uint32_t area = U16At(fast, at + ezycom::kFastAreaOffset);
    const uint32_t number = U16At(fast, at + ezycom::kFastNumberOffset);
    EXPECT_EQ(area, 1u);
    EXPECT_TRUE(indexed.insert(number).second) << "message " << number << " indexed twice";
  }
}

std::string Board(int writer) {
  std::string number = std::to_string(writer + 1);
  return std::string(3 - number.size(), '0') + number;
}

const BaseCase kCases[] = {
    {"Jam", [](const std::string& dir, int) { return "J" + dir + "/area"; }, CheckJamCounters},
    {"Hudson", [](const std::string& dir, int writer) { return "H" + Board(writer) + dir + "/"; },
     CheckHudsonCounters},
    {"Squish", [](const std::string& dir, int) { return "S" + dir + "/area"; },
     CheckSquishCounters},
    {"Ezycom", [](const std::string& dir, int) { return "E0001" + dir + "/"; },
     CheckEzycomCounters},
};

// One writer: 500 runs of msgtool, each storing one message. Each stored subject and the number
// msgtool answered for it go to told.W as one line, msgtool's complaints to errors.W. The exit
// status is the number of failed runs.
int RunWriter(const std::string& dir, const std::string& areaId, int writer) {
  const std::string w = std::to_string(writer);
  dos::Redirections redirect;
  redirect.input = dir + "/text." + w;
  redirect.output = dir + "/answer." + w;
  redirect.error = dir + "/errors." + w;
  redirect.appendError = true;
  std::ofstream told(dir + "/told." + w, std::ios::binary);
  int failures = 0;
  for (int i = 0; i < kMessagesEach; ++i) {
    const std::string subject = Subject(writer, i);
    std::ofstream(redirect.input, std::ios::binary | std::ios::trunc) << Body(subject);
    int status = 0;
    const dos::Status ran =
        dos::Spawn(kMsgtool, {"post", areaId, "--from", "Writer " + w, "--subject", subject},
                   redirect, "", status);
    if (!ran.Ok() || status != 0) {
      ++failures;
      continue;
    }
    told << subject << "\t" << ReadFile(redirect.output) << std::flush;
  }
  return failures;
}

class ConcurrentWriters : public testing::TestWithParam<BaseCase> {
 protected:
  dos::TestDir dir_;
};

TEST_P(ConcurrentWriters, EveryMessageStoredOnceUnderItsOwnNumber) {
  const BaseCase& base = GetParam();
  const std::string areaId = base.areaOfWriter(dir_.Path(), 0);
  std::unique_ptr<msgbase::MsgBase> area;
  if (!msgbase::CreateMsgBackend(areaId, area)) {
    GTEST_SKIP() << "no backend for the letter " << areaId[0]
                 << " is registered in msgbase/factory.cpp";
  }
  // No limit on the number of messages, so that no store purges older ones.
  ASSERT_EQ(area->CreateBase(0, 0), 0);
  msgbase::DisposeMsgArea(area);

  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(RunWriter(dir_.Path(), base.areaOfWriter(dir_.Path(), writer), writer));
    children.push_back(pid);
  }
  for (int writer = 0; writer < kWriters; ++writer) {
    int status = 0;
    ASSERT_EQ(waitpid(children[writer], &status, 0), children[writer]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "writer " << writer << " had failed stores:\n"
        << dir_.Read("errors." + std::to_string(writer));
  }

  // What each writer was told: the number of each message it stored.
  std::map<std::string, int64_t> toldNumber;
  for (int writer = 0; writer < kWriters; ++writer) {
    std::istringstream told(dir_.Read("told." + std::to_string(writer)));
    for (std::string line; std::getline(told, line);) {
      const size_t tab = line.find('\t');
      ASSERT_NE(tab, std::string::npos) << line;
      toldNumber[line.substr(0, tab)] = std::stoll(line.substr(tab + 1));
    }
  }
  EXPECT_EQ(toldNumber.size(), static_cast<size_t>(kTotal));

  std::set<std::string> listedAreas;
  for (int writer = 0; writer < kWriters; ++writer) {
    listedAreas.insert(base.areaOfWriter(dir_.Path(), writer));
  }
  std::map<std::string, int> timesListed;
  std::set<int64_t> numbers;
  for (const std::string& listed : listedAreas) {
    dos::Redirections redirect;
    redirect.output = dir_.Path() + "/list.json";
    int status = 0;
    ASSERT_EQ(dos::Spawn(kMsgtool, {"list", listed, "--json"}, redirect, "", status).Code(), 0);
    ASSERT_EQ(status, 0) << listed;
    std::istringstream lines(dir_.Read("list.json"));
    for (std::string line; std::getline(lines, line);) {
      const std::string subject = reliability::JsonText(line, "subject");
      const int64_t number = reliability::JsonNumber(line, "number");
      ++timesListed[subject];
      EXPECT_TRUE(numbers.insert(number).second) << "number " << number << " twice";
      EXPECT_EQ(reliability::JsonText(line, "text"), Body(subject)) << number;
      const auto told = toldNumber.find(subject);
      if (told != toldNumber.end()) {
        EXPECT_EQ(told->second, number) << subject;
      }
    }
  }
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kMessagesEach; ++i) {
      EXPECT_EQ(timesListed[Subject(writer, i)], 1) << Subject(writer, i);
    }
  }
  EXPECT_EQ(timesListed.size(), static_cast<size_t>(kTotal));
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), kTotal);
  base.checkCounters(dir_.Path());
  // For the reliability record.
  if (!HasFailure()) RecordProperty("messages_stored_concurrently", kTotal);
}

INSTANTIATE_TEST_SUITE_P(Bases, ConcurrentWriters, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BaseCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
