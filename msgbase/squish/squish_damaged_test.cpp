// Damaged bases: nothing is read outside a file or a buffer, nothing loops, a broken message
// reads as gone or with the text that is there, and the sound messages around it stay readable.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "msgbase/squish/squish_test_base.h"

namespace msgbase::squish {
namespace {

// Starts each test with three closed messages from A, B and C, so that damage to the second can be
// checked against a sound neighbour on either side. The helpers are public because the Damage
// functions call them through a reference.
class SquishDamagedTest : public SquishBaseTest {
 protected:
  void SetUp() override {
    SquishBaseTest::SetUp();
    for (const char* from : {"A", "B", "C"}) {
      ASSERT_EQ(Store("Bob", std::string("text of ") + from + "\r", from), 0);
    }
    // The base is closed before a test patches its files, and the tests then open them through an
    // object of their own.
    base_.CloseBase();
  }

 public:
  // Offset in ".sqd" of a field of message n's frame header.
  size_t FrameField(int n, size_t field) const { return FrameOffset(n) + field; }

  // Opens, walks, reads every text, searches, stores and deletes: all must end, whatever the
  // files hold.
  void Exercise() {
    // Results are mostly ignored here: the point is that each call returns, not what it answers.
    SquishMsgBase base;
    base.SetAreaPath(AreaText());
    if (base.OpenBase() != 0) return;
    int walked = 0;
    for (base.SeekFirst(1); base.SeekFound() && walked < 100; base.SeekNext(), ++walked) {
      base.ReadHeader();
      base.StartReadText();
      while (!base.EndOfText()) base.ReadLine(79);
    }
    // Unlike the walk above, this search has no limit of its own and must come to an end by
    // itself.
    for (base.SeekFirstTo("Bob", "All"); base.SeekToFound(); base.SeekNextTo()) {
      base.ReadHeader();
    }
    Store(base, "All", "a new message that is rather longer than the others\r");
    Store(base, "All", "x\r");
    base.SeekFirst(1);
    base.ReadHeader();
    // The deletion comes between the stores so that the last store can meet a free frame, and the
    // rewrite is tried on a message that was just removed.
    base.DeleteMessage();
    base.SetReceived(true);
    base.RewriteHeader();
    Store(base, "All", "another\r");
    base.CloseBase();
  }
};

struct Damage {
  const char* name;
  std::function<void(const SquishDamagedTest&)> apply;
  std::vector<std::string> senders;  // the walk over the damaged base
  std::string secondText;            // what the second message's text reads as
};

TEST_F(SquishDamagedTest, DamagedMessagesReadAsGoneOrCut) {
  // In the ".sqi" rows, offset kIndexRecordSize is the start of the second record, whose first
  // field is B's frame offset. The sum 256 + 28 + 240 skips the base header, A's frame header and
  // its 238-byte message header, and so lands two bytes behind them.
  const std::vector<Damage> damages = {
      {"frame offset beyond .sqd",
       [](const SquishDamagedTest& t) { t.Patch32(".sqi", kIndexRecordSize, 0x7FFFFFF0); },
       {"A", "(gone)", "C"},
       ""},
      {"frame offset 0, the base header",
       [](const SquishDamagedTest& t) { t.Patch32(".sqi", kIndexRecordSize, 0); },
       {"A", "(gone)", "C"},
       ""},
      {"frame offset inside a text",
       [](const SquishDamagedTest& t) { t.Patch32(".sqi", kIndexRecordSize, 256 + 28 + 240); },
       {"A", "(gone)", "C"},
       ""},
      {"frame offset on the last bytes of .sqd",
       [](const SquishDamagedTest& t) {
         // Only ten bytes are left from there, too few for a 28-byte frame header.
         t.Patch32(".sqi", kIndexRecordSize, static_cast<uint32_t>(t.Read(".sqd").size() - 10));
       },
       {"A", "(gone)", "C"},
       ""},
      {"no signature",
       [](const SquishDamagedTest& t) { t.Patch32(".sqd", t.FrameField(2, 0), 0x21212121); },
       {"A", "(gone)", "C"},
       ""},
      {"a free frame in the index",
       [](const SquishDamagedTest& t) {
         t.Patch16(".sqd", t.FrameField(2, kFrameTypeOffset), kFreeFrame);
       },
       {"A", "(gone)", "C"},
       ""},
      {"message length beyond the frame",
       [](const SquishDamagedTest& t) {
         // The frame length is still right and limits the message, so the text is expected whole.
         t.Patch32(".sqd", t.FrameField(2, kFrameMsgLengthOffset), 0xFFFFFFFF);
       },
       {"A", "B", "C"},
       "text of B\r"},
      {"frame and message length beyond the file",
       [](const SquishDamagedTest& t) {
         // Neither length limits the text now, yet it must stop at B's own end and take in nothing
         // of C's frame.
         t.Patch32(".sqd", t.FrameField(2, kFrameLengthOffset), 0xFFFFFFF0);
         t.Patch32(".sqd", t.FrameField(2, kFrameMsgLengthOffset), 0xFFFFFFF0);
       },
       {"A", "B", "C"},
       "text of B\r"},
      {"message length below its header record",
       [](const SquishDamagedTest& t) {
         // Ten bytes do not even cover the 238-byte header record, so no text remains, but the
         // sender can still be read.
         t.Patch32(".sqd", t.FrameField(2, kFrameMsgLengthOffset), 10);
       },
       {"A", "B", "C"},
       ""},
      {"control information longer than the message",
       [](const SquishDamagedTest& t) {
         // Control information that claims the whole message leaves nothing for the text.
         t.Patch32(".sqd", t.FrameField(2, kFrameControlLengthOffset), 0xFFFFFFFF);
       },
       {"A", "B", "C"},
       ""},
      {"a cut record at the end of .sqi",
       [](const SquishDamagedTest& t) { t.Write(".sqi", t.Read(".sqi") + "12345"); },
       {"A", "B", "C"},
       "text of B\r"},
  };
  const std::string sqd = Read(".sqd");
  const std::string sqi = Read(".sqi");
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // Each row ends with a deletion, so both files are put back before the next damage is applied.
    Write(".sqd", sqd);
    Write(".sqi", sqi);
    d.apply(*this);
    SquishMsgBase base;
    base.SetAreaPath(AreaText());
    ASSERT_EQ(base.OpenBase(), 0);
    EXPECT_EQ(Senders(base), d.senders);
    base.SeekFirst(2);
    base.ReadHeader();
    EXPECT_EQ(ReadAllText(base), d.secondText);
    base.SeekFirst(3);
    base.ReadHeader();
    EXPECT_EQ(ReadAllText(base), "text of C\r");
    // The damaged message can be deleted; the others stay.
    base.SeekFirst(2);
    base.ReadHeader();
    EXPECT_EQ(base.DeleteMessage(), 0);
    EXPECT_EQ(Senders(base), (std::vector<std::string>{"A", "C"}));
    base.CloseBase();
  }
}

TEST_F(SquishDamagedTest, ABaseHeaderOutOfRangeIsRefused) {
  // The value 300 is within the allowed lengths, but the frames of this base begin before offset
  // 300, so the check of the frame offsets refuses it. The free frame at 100 fails the same check
  // against a 256-byte header.
  const struct {
    const char* name;
    size_t offset;
    bool wide;  // a 32-bit field, else 16-bit
    uint32_t value;
    uint16_t result;
  } cases[] = {
      {"header length 357", kBaseLengthOffset, false, 357, kBadBaseHeader},
      {"header length 131", kBaseLengthOffset, false, 131, kBadBaseHeader},
      {"header longer than the first frame's offset", kBaseLengthOffset, false, 300,
       kBadBaseHeader},
      {"header length 0 stands for 256", kBaseLengthOffset, false, 0, 0},
      {"frame header length 27", kBaseFrameHeaderSizeOffset, false, 27, kBadBaseHeader},
      {"frame header length 0 stands for 28", kBaseFrameHeaderSizeOffset, false, 0, 0},
      {"free frame inside the header", kBaseFreeFrameOffset, true, 100, kBadBaseHeader},
  };
  const std::string sqd = Read(".sqd");
  const std::string sqi = Read(".sqi");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(".sqd", sqd);
    Write(".sqi", sqi);
    if (c.wide) {
      Patch32(".sqd", c.offset, c.value);
    } else {
      // A 32-bit patch would also overwrite the two bytes that follow the field.
      Patch16(".sqd", c.offset, static_cast<uint16_t>(c.value));
    }
    SquishMsgBase base;
    base.SetAreaPath(AreaText());
    EXPECT_EQ(base.OpenBase(), c.result);
    // An accepted header must also work for storing, so the zero lengths are tried with a fourth
    // message.
    if (c.result == 0) {
      EXPECT_EQ(Senders(base), (std::vector<std::string>{"A", "B", "C"}));
      EXPECT_EQ(Store(base, "All", "D\r", "D"), 0);
      EXPECT_EQ(Senders(base), (std::vector<std::string>{"A", "B", "C", "D"}));
    }
    base.CloseBase();
  }
}

TEST_F(SquishDamagedTest, MissingOrShortFilesAreReported) {
  const std::string sqd = Read(".sqd");
  const struct {
    const char* name;
    std::function<void()> apply;
    uint16_t result;
  } cases[] = {
      {".sqd of one byte", [&] { Write(".sqd", sqd.substr(0, 1)); }, 100},
      {".sqd ending inside its header", [&] { Write(".sqd", sqd.substr(0, 200)); }, 100},
      // An index is rebuilt only from a data file whose header reads.
      {".sqi missing", [&] { std::filesystem::remove(dir_ / "MAIL/base.sqi"); }, 100},
      {".sqi a folder", [&] { std::filesystem::create_directory(dir_ / "MAIL/base.sqi"); },
       kIndexNotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.apply();
    SquishMsgBase base;
    base.SetAreaPath(AreaText());
    EXPECT_EQ(base.OpenBase(), c.result);
    // A base that did not open stores nothing and says why.
    EXPECT_NE(Store(base, "All", "x\r"), 0);
  }
}

// A base whose index is gone keeps its messages in the frame chain: opening it makes the index
// again, the one it had when the messages' numbers lie below the next UMSGID (a base that purged
// only its oldest), or from the UMSGIDs their headers carry.
TEST_F(SquishDamagedTest, AMissingIndexIsRebuiltFromTheFrameChain) {
  ASSERT_EQ(base_.OpenBase(), 0);
  // B is received (its hash 0), and the maximum of 4 purges A when E comes.
  base_.SeekFirst(2);
  base_.ReadHeader();
  base_.SetReceived(true);
  ASSERT_EQ(base_.RewriteHeader(), 0);
  base_.CloseBase();
  Patch32(".sqd", kBaseMaxMsgsOffset, 4);
  ASSERT_EQ(base_.OpenBase(), 0);
  for (const char* from : {"D", "E"}) ASSERT_EQ(Store("Bob", "x\r", from), 0);
  base_.CloseBase();
  Patch32(".sqd", kBaseMaxMsgsOffset, 0);
  const std::string sound = Read(".sqi");
  ASSERT_EQ(sound.size(), 4 * kIndexRecordSize);

  const struct {
    const char* name;
    std::vector<uint32_t> carried;  // UMSGIDs patched into the message headers, none when empty
    std::vector<int32_t> numbers;
  } cases[] = {
      {"numbered below the next UMSGID", {}, {2, 3, 4, 5}},
      {"numbered as their headers say", {10, 20, 30, 40}, {10, 20, 30, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.carried.size(); ++i) {
      Patch32(".sqd", FrameOffset(static_cast<int>(i) + 1) + kFrameHeaderSize + kXmsgUmsgidOffset,
              c.carried[i]);
    }
    std::filesystem::remove(dir_ / "MAIL/base.sqi");
    SquishMsgBase base;
    base.SetAreaPath(AreaText());
    ASSERT_EQ(base.OpenBase(), 0);
    EXPECT_EQ(Senders(base), (std::vector<std::string>{"B", "C", "D", "E"}));
    std::vector<int32_t> numbers;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) numbers.push_back(base.GetMsgNumber());
    EXPECT_EQ(numbers, c.numbers);
    base.SeekFirst(c.numbers[1]);
    base.ReadHeader();
    EXPECT_EQ(ReadAllText(base), "text of C\r");
    // The hashes are those a store and a rewrite gave: the received B is passed by.
    base.SeekFirstTo("Bob", "Bob");
    ASSERT_TRUE(base.SeekToFound());
    EXPECT_EQ(base.GetMsgNumber(), c.numbers[1]);
    // The rebuilt index is on disk, and the next message is numbered past the others.
    const std::string rebuilt = Read(".sqi");
    ASSERT_EQ(rebuilt.size(), sound.size());
    for (size_t i = 0; i < c.numbers.size(); ++i) {
      const size_t at = i * kIndexRecordSize;
      EXPECT_EQ(rebuilt.substr(at, 4), sound.substr(at, 4)) << "offset of record " << i;
      EXPECT_EQ(U32At(rebuilt, at + 4), static_cast<uint32_t>(c.numbers[i])) << "record " << i;
      EXPECT_EQ(rebuilt.substr(at + 8, 4), sound.substr(at + 8, 4)) << "hash of record " << i;
    }
    ASSERT_EQ(Store(base, "All", "after\r", "F"), 0);
    EXPECT_EQ(base.GetMsgNumber(), c.numbers.back() + 1);
    base.CloseBase();
    // Back to the four messages for the next case.
    base.SetAreaPath(AreaText());
    ASSERT_EQ(base.OpenBase(), 0);
    base.SeekFirst(c.numbers.back() + 1);
    base.ReadHeader();
    ASSERT_EQ(base.DeleteMessage(), 0);
    base.CloseBase();
  }
}

TEST_F(SquishDamagedTest, ALoopingFreeChainHandsOutEachFrameOnce) {
  {
    SquishMsgBase base;
    base.SetAreaPath(AreaText());
    ASSERT_EQ(base.OpenBase(), 0);
    ASSERT_EQ(SquishProbe::DeleteByUmsgid(base, 1), 0);
    ASSERT_EQ(SquishProbe::DeleteByUmsgid(base, 2), 0);
    base.CloseBase();
  }
  // The free chain runs A's frame → B's frame; B's frame now leads back to A's.
  const std::string sqd = Read(".sqd");
  const uint32_t first = U32At(sqd, kBaseFreeFrameOffset);
  const uint32_t last = U32At(sqd, kBaseLastFreeFrameOffset);
  ASSERT_NE(first, last);
  Patch32(".sqd", last + kFrameNextOffset, first);
  Patch32(".sqd", first + kFramePrevOffset, last);

  SquishMsgBase base;
  base.SetAreaPath(AreaText());
  ASSERT_EQ(base.OpenBase(), 0);
  for (const char* from : {"1", "2", "3", "4"}) ASSERT_EQ(Store(base, "All", "t\r", from), 0);
  std::set<int64_t> frames;
  for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
    EXPECT_TRUE(frames.insert(SquishProbe::GetIndexOfs(base)).second)
        << "a frame holds two messages";
    base.ReadHeader();
    EXPECT_EQ(ReadAllText(base), base.GetFromName() == "C" ? "text of C\r" : "t\r");
  }
  EXPECT_EQ(frames.size(), 5u);
}

TEST_F(SquishDamagedTest, DamagedCountersAreSetRightAtTheNextStore) {
  Patch32(".sqd", kBaseNextUmsgidOffset, 2);         // would give a UMSGID twice
  Patch32(".sqd", kBaseEndFrameOffset, 0xFFFFFF00);  // beyond the file
  Patch32(".sqd", kBaseNumMsgsOffset, 1000);
  SquishMsgBase base;
  base.SetAreaPath(AreaText());
  ASSERT_EQ(base.OpenBase(), 0);
  const uint32_t end = static_cast<uint32_t>(Read(".sqd").size());
  ASSERT_EQ(Store(base, "All", "D\r", "D"), 0);
  EXPECT_EQ(base.GetMsgNumber(), 4);
  EXPECT_EQ(SquishProbe::GetIndexOfs(base), end);
  const std::string sqd = Read(".sqd");
  EXPECT_EQ(U32At(sqd, kBaseNumMsgsOffset), 4u);
  EXPECT_EQ(U32At(sqd, kBaseNextUmsgidOffset), 5u);
  EXPECT_EQ(U32At(sqd, kBaseEndFrameOffset), sqd.size());
}

TEST_F(SquishDamagedTest, EveryCutOfTheFilesIsReadSafely) {
  const std::string sqd = Read(".sqd");
  const std::string sqi = Read(".sqi");
  // The upper limit is included, so the last round runs on the uncut file.
  for (size_t length = 0; length <= sqd.size(); ++length) {
    SCOPED_TRACE(".sqd cut to " + std::to_string(length));
    // Exercise stores and deletes, so both files are written afresh for each length.
    Write(".sqd", sqd.substr(0, length));
    Write(".sqi", sqi);
    Exercise();
  }
  for (size_t length = 0; length <= sqi.size(); ++length) {
    SCOPED_TRACE(".sqi cut to " + std::to_string(length));
    Write(".sqd", sqd);
    Write(".sqi", sqi.substr(0, length));
    Exercise();
  }
}

TEST_F(SquishDamagedTest, RandomDamageIsReadSafely) {
  const std::string sqd = Read(".sqd");
  const std::string sqi = Read(".sqi");
  // With a fixed seed the generator gives the same sequence on each run, so a failing round can be
  // repeated.
  std::mt19937 random(20261222);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string data = sqd;
    std::string index = sqi;
    // Between one and eight bytes are replaced, about a quarter of them in the index. A
    // replacement can happen to equal the old byte.
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) {
      std::string& target = random() % 4 == 0 ? index : data;
      target[random() % target.size()] = static_cast<char>(random());
    }
    Write(".sqd", data);
    Write(".sqi", index);
    Exercise();
  }
}

}  // namespace
}  // namespace msgbase::squish
