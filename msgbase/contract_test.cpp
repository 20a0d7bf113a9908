// The contract every message base backend keeps, run over each backend through the factory and
// compared with a small in-memory model of what was written. A backend joins by one row in
// kBackends; what its format cuts or leaves out comes from that row.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/test_dir.h"
#include "fidoutil/address.h"
#include "msgbase/attribute_names.h"
#include "msgbase/ezycom/ezycom_msg_base.h"
#include "msgbase/factory.h"
#include "msgbase/msg_base.h"
#include "msgbase/testing/store_failure_sweep.h"

namespace msgbase {
namespace {

struct Backend {
  const char* name;
  char letter;
  // The area text of a fresh base inside the given (empty) folder.
  std::string (*areaText)(const std::string& folder);
  size_t nameWidth;
  size_t subjectWidth;
  bool keepsNextReply;
  // The format ends every stored text with a CR, so no last line is left open.
  bool endsTextWithCr = false;
  // The format has a bit for the is-receipt attribute.
  bool keepsIsReceipt = true;
  // The format has a bit for the audit-request attribute.
  bool keepsAuditReq = true;
  // The format has a bit for hold for pickup.
  bool keepsHold = true;
};

const Backend kBackends[] = {
    {"Fido", 'F', [](const std::string& folder) { return folder + "/netmail/"; }, 35, 71, false},
    {"Hudson", 'H', [](const std::string& folder) { return "007" + folder + "/"; }, 35, 72, false,
     true, true, true, false},
    {"Jam", 'J', [](const std::string& folder) { return folder + "/jam/BASE"; }, 65, 100, true,
     true, false},
    {"Squish", 'S', [](const std::string& folder) { return folder + "/squish/BASE"; }, 34, 71,
     false},
    // Its last-read words lie in a file the module settings place: beside the area, one record
    // per user that holds all 999 areas.
    {"Ezycom", 'E',
     [](const std::string& folder) {
       EzyLastReadPath = folder;
       EzyLastReadRecordSize = 2124;
       return "0012" + folder + "/ezy/";
     },
     35, 72, false, true, true, false, false},
};

// The attributes a writer sets on a message and every backend keeps with it; whether an area
// exports its messages is each format's own matter, and no operation sets "deleted".
std::vector<AttributeName> KeptAttributes() {
  std::vector<AttributeName> kept;
  for (const AttributeName& attribute : AttributeNames()) {
    if (attribute.settable && attribute.attribute != Attribute::kExportPending) {
      kept.push_back(attribute);
    }
  }
  return kept;
}
const std::vector<AttributeName> kAttributes = KeptAttributes();
const size_t kAttributeCount = kAttributes.size();

// What a message should read back as.
struct Model {
  std::string from = "Jan Sender";
  std::string to = "Piet Receiver";
  std::string subject = "A subject";
  std::string date = "03-15-94";
  std::string time = "09:05";
  fido::FidoAddress orig{2, 280, 1, 5};
  fido::FidoAddress dest{1, 105, 6, 0};
  int32_t replyTo = 0;
  int32_t firstReply = 0;
  std::vector<bool> attributes = std::vector<bool>(kAttributeCount, false);
  std::vector<std::string> lines = {"First line", "Second line"};
  std::vector<std::string> kludges;  // control lines, without their 01h
};

struct ReadLines {
  std::vector<std::string> lines;
  bool lastWrapped = false;  // LastLineWrapped after the last of them
};

// The lines of the current message's text until the end. Empty lines that end by the end of the
// text rather than by a CR only report that end (backends notice it at different reads); they are
// not part of the text.
ReadLines ReadAllLines(MsgBase& base, uint16_t width) {
  std::vector<std::pair<std::string, bool>> read;
  base.StartReadText();
  while (!base.EndOfText() && read.size() < 1000) {
    std::string line = base.ReadLine(width);
    read.emplace_back(std::move(line), base.LastLineWrapped());
  }
  while (!read.empty() && read.back().first.empty() && read.back().second) read.pop_back();
  ReadLines result;
  for (auto& [line, wrapped] : read) result.lines.push_back(line);
  if (!read.empty()) result.lastWrapped = read.back().second;
  return result;
}

class Contract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { ASSERT_TRUE(Open()); }
  void TearDown() override { CloseMsgArea(base_); }

  bool Open() {
    return OpenOrCreateMsgArea(base_,
                               std::string(1, GetParam().letter) + GetParam().areaText(dir_.Path()))
        .Ok();
  }
  void Reopen() {
    CloseMsgArea(base_);
    ASSERT_TRUE(Open());
  }

  // Writes the model as a new message and answers its number.
  int32_t Write(const Model& m, uint8_t kind = kNetmailArea) {
    MsgBase& b = *base_;
    b.SetAreaKind(kind);
    b.StartNewMessage();
    b.SetFromName(m.from);
    b.SetToName(m.to);
    b.SetSubject(m.subject);
    if (kind == kNetmailArea) {
      b.SetOrigAddr(m.orig);
      b.SetDestAddr(m.dest);
    }
    b.SetDate(m.date);
    b.SetTime(m.time);
    b.SetReplyTo(m.replyTo);
    b.SetFirstReply(m.firstReply);
    for (size_t i = 0; i < kAttributeCount; ++i) {
      b.SetAttribute(kAttributes[i].attribute, m.attributes[i]);
    }
    for (const std::string& k : m.kludges) b.WriteKludge("\x01" + k);
    for (const std::string& line : m.lines) b.WriteLine(line);
    EXPECT_EQ(b.WriteMessage(), 0);
    return b.GetMsgNumber();
  }

  std::string Cut(const std::string& text, size_t width) { return text.substr(0, width); }

  void ExpectReadsAs(int32_t number, const Model& m) {
    MsgBase& b = *base_;
    SCOPED_TRACE("message " + std::to_string(number));
    b.SeekFirst(number);
    ASSERT_TRUE(b.SeekFound());
    ASSERT_EQ(b.GetMsgNumber(), number);
    b.ReadHeader();
    EXPECT_EQ(b.GetFromName(), Cut(m.from, GetParam().nameWidth));
    EXPECT_EQ(b.GetToName(), Cut(m.to, GetParam().nameWidth));
    EXPECT_EQ(b.GetSubject(), Cut(m.subject, GetParam().subjectWidth));
    EXPECT_EQ(b.GetDate(), m.date);
    EXPECT_EQ(b.GetTime(), m.time);
    EXPECT_EQ(b.GetOrigAddr(), m.orig);
    EXPECT_EQ(b.GetDestAddr(), m.dest);
    EXPECT_EQ(b.GetReplyTo(), m.replyTo);
    EXPECT_EQ(b.GetFirstReply(), m.firstReply);
    for (size_t i = 0; i < kAttributeCount; ++i) {
      const Attribute attribute = kAttributes[i].attribute;
      bool kept = (GetParam().keepsIsReceipt || attribute != Attribute::kIsReceipt) &&
                  (GetParam().keepsAuditReq || attribute != Attribute::kAuditReq) &&
                  (GetParam().keepsHold || attribute != Attribute::kHold);
      EXPECT_EQ(b.HasAttribute(attribute), m.attributes[i] && kept) << kAttributes[i].name;
    }
    EXPECT_FALSE(b.IsDeleted());
    std::vector<std::string> text;
    std::vector<std::string> kludges;
    for (const std::string& line : ReadAllLines(b, 200).lines) {
      if (!line.empty() && line[0] == '\x01') {
        kludges.push_back(line.substr(1));
      } else {
        text.push_back(line);
      }
    }
    EXPECT_EQ(text, m.lines);
    // The backend may add control lines of its own (addresses); the written ones come in order.
    std::vector<std::string> written;
    for (const std::string& k : kludges) {
      if (std::find(m.kludges.begin(), m.kludges.end(), k) != m.kludges.end()) written.push_back(k);
    }
    EXPECT_EQ(written, m.kludges);
  }

  std::vector<int32_t> NumbersForward() {
    std::vector<int32_t> numbers;
    for (base_->SeekFirst(1); base_->SeekFound(); base_->SeekNext()) {
      numbers.push_back(base_->GetMsgNumber());
    }
    return numbers;
  }

  dos::TestDir dir_;
  std::unique_ptr<MsgBase> base_;
};

TEST_P(Contract, AnEmptyBaseHasNoMessages) {
  EXPECT_EQ(base_->GetHighActiveNumber(), 0);
  EXPECT_EQ(base_->GetMsgCount(), 0);
  base_->SeekFirst(1);
  EXPECT_FALSE(base_->SeekFound());
  base_->SeekFirstTo("Sysop", "Sysop");
  EXPECT_FALSE(base_->SeekToFound());
}

TEST_P(Contract, EveryFieldReadsBackAfterReopening) {
  Model full;
  full.from = "A sender name that is much longer than any format keeps for it, really";
  full.to = "An addressee name that is much longer than any format keeps, too";
  full.subject = std::string(120, 's');
  full.replyTo = 3;
  full.firstReply = 5;
  full.kludges = {"MSGID: 2:280/1.5 12345678", "PID: contract"};
  std::vector<std::pair<int32_t, Model>> written;
  written.emplace_back(Write(full), full);
  // One message per attribute, with only that attribute set, so no bit stands for another.
  for (size_t i = 0; i < kAttributeCount; ++i) {
    Model m;
    m.subject = kAttributes[i].name;
    m.attributes[i] = true;
    m.orig = {3, 4, 5, 0};
    m.dest = {6, 7, 8, 9};
    written.emplace_back(Write(m), m);
  }
  Reopen();
  EXPECT_EQ(base_->GetMsgCount(), static_cast<int32_t>(written.size()));
  for (const auto& [number, model] : written) ExpectReadsAs(number, model);
}

TEST_P(Contract, SeeksForwardAndBackward) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < 5; ++i) numbers.push_back(Write(Model{}));
  EXPECT_EQ(NumbersForward(), numbers);
  std::vector<int32_t> backward;
  base_->SeekFirst(numbers.back());
  for (; base_->SeekFound(); base_->SeekPrior()) backward.push_back(base_->GetMsgNumber());
  EXPECT_EQ(backward, std::vector<int32_t>(numbers.rbegin(), numbers.rend()));
  base_->SeekFirst(numbers.back() + 1);
  EXPECT_FALSE(base_->SeekFound());
  const int32_t position = [&] {
    base_->SeekFirst(numbers[2]);
    return base_->GetMsgPos();
  }();
  base_->SeekFirst(numbers[0]);
  base_->SetMsgPos(position);
  EXPECT_EQ(base_->GetMsgNumber(), numbers[2]);
  EXPECT_EQ(base_->GetHighActiveNumber(), numbers.back());
}

TEST_P(Contract, SearchFindsUnreceivedMessagesToEitherName) {
  const struct {
    const char* to;
    bool received;
    bool found;
  } cases[] = {
      {"Sysop", false, true},  {"sysop", true, false}, {"Someone Else", false, false},
      {"SYSOP", false, true},  {"Jan Link", false, true}, {"Sysop Two", false, false},
  };
  std::vector<int32_t> expected;
  for (const auto& c : cases) {
    Model m;
    m.to = c.to;
    m.attributes[1] = c.received;  // received
    const int32_t number = Write(m);
    if (c.found) expected.push_back(number);
  }
  std::vector<int32_t> found;
  for (base_->SeekFirstTo("sYsOp", "JAN LINK"); base_->SeekToFound(); base_->SeekNextTo()) {
    found.push_back(base_->GetMsgNumber());
  }
  EXPECT_EQ(found, expected);
}

TEST_P(Contract, DeletedMessagesAreGone) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < 4; ++i) numbers.push_back(Write(Model{}));
  base_->SeekFirst(numbers[1]);
  base_->ReadHeader();
  EXPECT_EQ(base_->DeleteMessage(), 0);
  EXPECT_TRUE(base_->IsDeleted());
  base_->SeekFirst(numbers[3]);
  base_->ReadHeader();
  EXPECT_EQ(base_->DeleteMessage(), 0);
  EXPECT_EQ(base_->GetMsgCount(), 2);
  EXPECT_EQ(base_->GetHighActiveNumber(), numbers[2]);
  Reopen();
  EXPECT_EQ(NumbersForward(), (std::vector<int32_t>{numbers[0], numbers[2]}));
}

TEST_P(Contract, OnlyDeleteMessageDeletes) {
  const int32_t number = Write(Model{});
  base_->SeekFirst(number);
  base_->ReadHeader();
  base_->SetAttribute(Attribute::kDeleted, true);
  EXPECT_FALSE(base_->IsDeleted());
  EXPECT_EQ(base_->RewriteHeader(), 0);
  Reopen();
  EXPECT_EQ(NumbersForward(), std::vector<int32_t>{number});
}

// What a reader changes in a header it loaded (the received mark, the reply links) is written back
// in place, and every other field stays as it was stored.
TEST_P(Contract, ARewrittenHeaderTakesTheChangesAndKeepsTheRest) {
  Model m;
  m.from = "A sender name that is much longer than any format keeps for it, really";
  m.replyTo = 2;
  m.kludges = {"MSGID: 2:280/1.5 12345678"};
  for (size_t i = 0; i < kAttributeCount; ++i) {
    m.attributes[i] = kAttributes[i].attribute == Attribute::kPrivate ||
                      kAttributes[i].attribute == Attribute::kCrash;
  }
  const int32_t number = Write(m);
  Reopen();
  base_->SeekFirst(number);
  base_->ReadHeader();
  base_->SetReceived(true);
  base_->SetReplyTo(4);
  base_->SetFirstReply(7);
  ASSERT_EQ(base_->RewriteHeader(), 0);
  Reopen();
  for (size_t i = 0; i < kAttributeCount; ++i) {
    if (kAttributes[i].attribute == Attribute::kReceived) m.attributes[i] = true;
  }
  m.replyTo = 4;
  m.firstReply = 7;
  ExpectReadsAs(number, m);
}

TEST_P(Contract, LastReadNumbersAreKeptPerUser) {
  EXPECT_EQ(base_->GetLastRead(3), 0);
  base_->SetLastRead(3, 10);
  base_->SetLastRead(0, 7);
  base_->SetLastRead(3, 12);
  Reopen();
  EXPECT_EQ(base_->GetLastRead(0), 7);
  EXPECT_EQ(base_->GetLastRead(3), 12);
  EXPECT_EQ(base_->GetLastRead(2), 0);
}

TEST_P(Contract, NextReplyOnlyWhereTheFormatKeepsIt) {
  Model m;
  const int32_t number = Write(m);
  base_->SeekFirst(number);
  base_->ReadHeader();
  base_->SetNextReply(9);
  base_->RewriteHeader();
  Reopen();
  base_->SeekFirst(number);
  base_->ReadHeader();
  EXPECT_EQ(base_->GetNextReply(), GetParam().keepsNextReply ? 9 : 0);
}

TEST_P(Contract, ReadLineWrapsAtTheLastBlank) {
  const struct {
    const char* name;
    std::vector<std::string> written;  // each written as WriteText, so a line ends where it says
    uint16_t width;
    std::vector<std::string> read;
    bool lastWrapped;
  } cases[] = {
      {"short lines", {"one\r", "two\r"}, 20, {"one", "two"}, false},
      {"no CR at the end", {"one\r", "last words"}, 20, {"one", "last words"}, true},
      {"LF and soft CR skipped", {"one\r\n", "t\x8Dwo\r\n"}, 20, {"one", "two"}, false},
      {"no blank: pieces of the width", {"abcdefghijklmnopqrstuvwxy\r"}, 10,
       {"abcdefghij", "klmnopqrst", "uvwxy"}, false},
      {"wrap after the last blank", {"the quick brown fox jumps\r"}, 12,
       {"the quick ", "brown fox ", "jumps"}, false},
      {"one leading blank of a continuation dropped", {"aaaa bbbb   cccc\r"}, 10,
       {"aaaa bbbb ", " cccc"}, false},
      {"empty lines kept", {"\r", "x\r", "\r"}, 20, {"", "x", ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base_->SetAreaKind(kLocalArea);
    base_->StartNewMessage();
    base_->SetToName("All");
    for (const std::string& part : c.written) base_->WriteText(part);
    ASSERT_EQ(base_->WriteMessage(), 0);
    base_->SeekFirst(base_->GetMsgNumber());
    base_->ReadHeader();
    const ReadLines read = ReadAllLines(*base_, c.width);
    EXPECT_EQ(read.lines, c.read);
    EXPECT_EQ(read.lastWrapped, c.lastWrapped && !GetParam().endsTextWithCr);
  }
}

TEST_P(Contract, ReadTextLineSkipsControlLines) {
  base_->SetAreaKind(kLocalArea);
  base_->StartNewMessage();
  base_->WriteKludge("\x01MSGID: 1");
  base_->WriteLine("text");
  ASSERT_EQ(base_->WriteMessage(), 0);
  base_->StartNewMessage();
  base_->WriteKludge("\x01" "A");
  base_->WriteKludge("\x01" "B");
  ASSERT_EQ(base_->WriteMessage(), 0);
  const int32_t onlyControl = base_->GetMsgNumber();

  base_->SeekFirst(1);
  base_->ReadHeader();
  base_->StartReadText();
  EXPECT_EQ(base_->ReadTextLine(80), "text");
  base_->SeekFirst(onlyControl);
  base_->ReadHeader();
  base_->StartReadText();
  EXPECT_EQ(base_->ReadTextLine(80), "\x01" "B");
}

// A store whose reads, writes, locks or syncs fail at any point leaves every file of the base as
// it was, and the next store works.
TEST_P(Contract, AFailedStoreLeavesTheBaseByteIdentical) {
  const Backend& backend = GetParam();
  StoreFailureSweep sweep;
  sweep.open = [&](const std::string& folder) -> std::unique_ptr<MsgBase> {
    std::unique_ptr<MsgBase> base;
    const std::string id = std::string(1, backend.letter) + backend.areaText(folder);
    if (!OpenOrCreateMsgArea(base, id).Ok()) return nullptr;
    return base;
  };
  auto store = [](MsgBase& b) {
    b.SetAreaKind(kNetmailArea);
    b.StartNewMessage();
    b.SetFromName("Jan Sender");
    b.SetToName("Piet Receiver");
    b.SetSubject("A subject");
    b.WriteLine("A line of text");
    return b.WriteMessage();
  };
  sweep.prepare = [&](const std::string& folder) {
    auto base = sweep.open(folder);
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(store(*base), 0);
  };
  sweep.store = store;
  const SweepOutcome outcome = RunStoreFailureSweep(sweep);
  EXPECT_GT(outcome.failedStores, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Contract, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace msgbase
