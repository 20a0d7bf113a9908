// Damaged bases: nothing is read outside a file or a buffer, a broken message counts as an empty
// slot or gives the codes of the backend, and the sound messages around it stay readable.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "msgbase/jam/jam_test_base.h"

namespace msgbase::jam {
namespace {

class JamDamagedTest : public JamBaseTest {
 protected:
  void SetUp() override {
    JamBaseTest::SetUp();
    for (const char* from : {"A", "B", "C"}) {
      ASSERT_EQ(Store(from, "Bob", std::string("text of ") + from + "\r"), 0);
    }
    base_.CloseBase();
  }

 public:
  // The offset in ".jhr" of message `n`'s header (1-based), from the index.
  uint32_t HeaderOffset(int n) const { return U32At(Read(".jdx"), (n - 1) * kIndexRecordSize + 4); }

  void PutU32(const std::string& extension, size_t offset, uint32_t value) const {
    std::string bytes = Read(extension);
    fido::ByteWriter w;
    w.U32(value);
    bytes.replace(offset, 4, w.Data());
    Write(extension, bytes);
  }
};

struct Damage {
  const char* name;
  std::function<void(const JamDamagedTest&)> apply;
  std::vector<std::string> senders;  // the walk over the damaged base
  std::string lastText;              // the text of the last message found
};

TEST_F(JamDamagedTest, DamagedMessagesAreSkippedOrCut) {
  const std::vector<Damage> damages = {
      {"HdrOffset beyond .jhr",
       [](const JamDamagedTest& t) { t.PutU32(".jdx", kIndexRecordSize + 4, 0x7FFFFFF0); },
       {"A", "C"}, "text of C\r"},
      {"HdrOffset on the last bytes of .jhr",
       [](const JamDamagedTest& t) {
         t.PutU32(".jdx", kIndexRecordSize + 4, static_cast<uint32_t>(t.Read(".jhr").size() - 10));
       },
       {"A", "C"}, "text of C\r"},
      {"header without its signature",
       [](const JamDamagedTest& t) { t.PutU32(".jhr", t.HeaderOffset(2), 0x21212121); },
       {"A", "C"}, "text of C\r"},
      {"SubfieldLen beyond .jhr",
       [](const JamDamagedTest& t) {
         t.PutU32(".jhr", t.HeaderOffset(3) + kMsgSubfieldLenOffset, 0xFFFFFFFF);
       },
       {"A", "B", "C"}, "text of C\r"},
      {"DatLen beyond .jhr",
       [](const JamDamagedTest& t) {
         // The first subfield of C is its receiver name; the walk ends inside it.
         t.PutU32(".jhr", t.HeaderOffset(3) + kMsgHeaderSize + 4, 0xFFFFFFF0);
       },
       {"A", "B", ""}, "text of C\r"},
      {"Offset beyond .jdt",
       [](const JamDamagedTest& t) {
         t.PutU32(".jhr", t.HeaderOffset(3) + kMsgTextOffsetOffset, 0xFFFFFFF0);
       },
       {"A", "B", "C"}, ""},
      {"TxtLen beyond .jdt",
       [](const JamDamagedTest& t) {
         t.PutU32(".jhr", t.HeaderOffset(2) + kMsgTxtLenOffset, 0xFFFFFFFF);
         t.PutU32(".jhr", t.HeaderOffset(3) + kMsgTxtLenOffset, 0xFFFFFFFF);
       },
       {"A", "B", "C"}, "text of C\r"},
      {"torn index record at the end",
       [](const JamDamagedTest& t) { t.Write(".jdx", t.Read(".jdx") + "\x01\x02\x03"); },
       {"A", "B", "C"}, "text of C\r"},
      {"huge BaseMsgNum",
       [](const JamDamagedTest& t) { t.PutU32(".jhr", kBaseMsgNumOffset, 0xFFFFFFF0); },
       {"A", "B", "C"}, "text of C\r"},
  };
  std::string jhr = Read(".jhr"), jdx = Read(".jdx"), jdt = Read(".jdt");
  for (const Damage& d : damages) {
    Write(".jhr", jhr);
    Write(".jdx", jdx);
    Write(".jdt", jdt);
    d.apply(*this);
    JamMsgBase reader;
    reader.SetAreaPath(AreaText());
    ASSERT_EQ(reader.OpenBase(), 0) << d.name;
    std::vector<std::string> senders;
    std::string lastText;
    for (reader.SeekFirst(1); reader.SeekFound(); reader.SeekNext()) {
      reader.ReadHeader();
      senders.push_back(reader.GetFromName());
      lastText = ReadAllText(reader);
      while (!reader.EndOfText()) reader.ReadLine(79);
    }
    EXPECT_EQ(senders, d.senders) << d.name;
    EXPECT_EQ(lastText, d.lastText) << d.name;
    // The damaged base still takes new messages, numbered after the last record.
    EXPECT_EQ(Store(reader, "D", "Bob", "new\r"), 0) << d.name;
    EXPECT_EQ(Senders(reader).back(), "D") << d.name;
    reader.CloseBase();
  }
}

// Walks the whole base the way a reader does, search included; answers the senders seen.
std::vector<std::string> ReadEverything(const std::string& areaText) {
  JamMsgBase reader;
  reader.SetAreaPath(areaText);
  std::vector<std::string> senders;
  if (reader.OpenBase() != 0) return senders;
  for (reader.SeekFirst(1); reader.SeekFound(); reader.SeekNext()) {
    reader.ReadHeader();
    senders.push_back(reader.GetFromName());
    reader.StartReadText();
    while (!reader.EndOfText()) reader.ReadLine(79);
  }
  for (reader.SeekFirstTo("Bob", "bob"); reader.SeekToFound(); reader.SeekNextTo()) reader.ReadHeader();
  reader.SeekFirst(reader.GetHighMsgNumber());
  for (; reader.SeekFound(); reader.SeekPrior()) reader.ReadHeader();
  reader.CloseBase();
  return senders;
}

TEST_F(JamDamagedTest, EveryCutOfTheHeaderFileKeepsTheWholeMessagesBeforeIt) {
  std::string jhr = Read(".jhr");
  for (size_t length = kBaseHeaderSize; length <= jhr.size(); ++length) {
    Write(".jhr", jhr.substr(0, length));
    size_t whole = 0;
    for (int n = 1; n <= 3; ++n) {
      // A message whose fixed header is there is read; its subfields may be cut.
      if (HeaderOffset(n) + kMsgHeaderSize <= length) ++whole;
    }
    EXPECT_EQ(ReadEverything(AreaText()).size(), whole) << "cut at " << length;
  }
}

TEST_F(JamDamagedTest, RandomDamageNeverReadsOutsideAFileOrBuffer) {
  std::mt19937 random(7);
  const std::string files[] = {".jhr", ".jdx", ".jdt"};
  std::vector<std::string> sound;
  for (const std::string& f : files) sound.push_back(Read(f));
  for (int round = 0; round < 300; ++round) {
    for (size_t i = 0; i < std::size(files); ++i) {
      std::string bytes = sound[i];
      // Past the base header, which a damaged base must not be opened without.
      size_t from = i == 0 ? kBaseHeaderSize : 0;
      for (int flips = 0; flips < 4 && bytes.size() > from; ++flips) {
        bytes[from + random() % (bytes.size() - from)] = static_cast<char>(random());
      }
      Write(files[i], bytes);
    }
    ReadEverything(AreaText());
  }
}

TEST_F(JamDamagedTest, ReadingAnEmptySlotDirectlyGivesACode) {
  PutU32(".jhr", HeaderOffset(2), 0);
  JamMsgBase reader;
  reader.SetAreaPath(AreaText());
  ASSERT_EQ(reader.OpenBase(), 0);
  reader.SetMsgPos(2);
  EXPECT_EQ(reader.GetMsgNumber(), 2);
  EXPECT_TRUE(reader.IsDeleted());
  reader.ReadHeader();
  EXPECT_EQ(reader.LastStatus().Code(), kDamagedBase);
  EXPECT_EQ(reader.GetFromName(), "");
  EXPECT_EQ(ReadAllText(reader), "");
  // Nothing is rewritten or deleted where no header is.
  std::string before = Read(".jhr");
  EXPECT_EQ(reader.RewriteHeader(), kDamagedBase);
  reader.SetMsgPos(2);
  EXPECT_EQ(reader.DeleteMessage(), 0);
  EXPECT_EQ(Read(".jhr"), before);
  EXPECT_EQ(reader.GetMsgCount(), 3);
}

TEST_F(JamDamagedTest, BrokenBaseHeaderIsNotOpened) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"no signature", "XAM" + Read(".jhr").substr(3)},
      {"cut short", Read(".jhr").substr(0, 1000)},
  };
  for (const auto& [name, bytes] : cases) {
    Write(".jhr", bytes);
    JamMsgBase reader;
    reader.SetAreaPath(AreaText());
    EXPECT_EQ(reader.OpenBase(), kDamagedBase) << name;
    reader.CloseBase();
  }
}

}  // namespace
}  // namespace msgbase::jam
