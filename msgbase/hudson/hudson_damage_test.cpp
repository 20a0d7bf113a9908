// Damaged bases: every read stays inside its file and buffer, the codes say what was wrong, and
// nothing is repaired by emptying it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dos/file.h"
#include "msgbase/factory.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/hudson/hudson_test_support.h"

namespace msgbase {
namespace {

using namespace hudson;
using hudson_test::OpenBoard;
using hudson_test::RawHeader;
using hudson_test::ReadLines;
using hudson_test::Store;
using hudson_test::WriteRawBase;

// The raw base holds two text blocks, numbered 0 and 1, one line each. Each case puts different
// block numbers into the one header, and the reader must deliver the lines that exist and report
// kTextShort only where blocks are lacking.
TEST(HudsonDamageTest, HeadersPointingOutsideTheTextFileDeliverWhatIsThere) {
  struct Case {
    const char* name;
    uint16_t startBlock;
    uint16_t numBlocks;
    std::vector<std::string> lines;
    uint16_t error;
  };
  const Case cases[] = {
      {"start beyond the file", 5, 1, {}, kTextShort},
      {"start at the last block, many blocks", 1, 0xFFFF, {"second"}, kTextShort},
      {"no blocks at all", 0, 0, {}, 0},
      {"within the file", 0, 2, {"first", "second"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::TestDir dir;
    WriteRawBase(dir, {RawHeader(1, 1, c.startBlock, c.numBlocks)}, {"first\r", "second\r"});
    auto base = OpenBoard(dir, 1);
    base->SeekFirst(1);
    ASSERT_TRUE(base->SeekFound());
    base->ReadHeader();
    EXPECT_EQ(ReadLines(*base, 79), c.lines);
    EXPECT_EQ(base->LastStatus().Code(), c.error);
    EXPECT_TRUE(base->EndOfText());
  }
}

// Of the three records only message 2 lies on a real board; boards 250 and 0 are just outside 1 to
// 200 on either side.
TEST(HudsonDamageTest, BoardNumbersOutsideTheTableAreSkippedAndNeverCounted) {
  dos::TestDir dir;
  WriteRawBase(dir, {RawHeader(1, 250, 0, 1), RawHeader(2, 1, 1, 1), RawHeader(3, 0, 2, 1)},
               {"a\r", "b\r", "c\r"});
  auto base = OpenBoard(dir, 1);
  std::vector<int32_t> numbers;
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext())
    numbers.push_back(base->GetMsgNumber());
  EXPECT_EQ(numbers, (std::vector<int32_t>{2}));

  std::array<uint16_t, kBoardCount> highest;
  base->HighestPerBoard(highest);
  std::array<uint16_t, kBoardCount> expected{};
  // Entry 0 is board 1. Message 3 has a higher number but belongs to board 0, so it must not show
  // up here or in any other entry.
  expected[0] = 2;
  EXPECT_EQ(highest, expected);

  // Deleting the message of board 250 counts it off the total only.
  std::string infoBefore = dir.Read(kInfoFileName);
  // The walk skips this message, so it is made current by its record number, 0.
  base->SetMsgPos(0);
  ASSERT_EQ(base->DeleteMessage(), 0);
  // The board number comes from the header record, so 250 shows that the deletion worked on record
  // 0.
  EXPECT_EQ(base->GetBoardNumber(), 250);
  BaseInfo after = DecodeBaseInfo(dir.Read(kInfoFileName));
  BaseInfo before = DecodeBaseInfo(infoBefore);
  // The whole table is compared, so a count taken off the wrong board would show as well.
  EXPECT_EQ(after.activeMsgs, before.activeMsgs);
}

// The counters are 16-bit words, so taking 1 off 0 would give 65535. The deletion must still
// succeed and leave both at 0.
TEST(HudsonDamageTest, CountersNeverWrapBelowZero) {
  dos::TestDir dir;
  WriteRawBase(dir, {RawHeader(1, 1, 0, 1)}, {"a\r"});  // counters all 0 although one message
  auto base = OpenBoard(dir, 1);
  base->SeekFirst(1);
  ASSERT_EQ(base->DeleteMessage(), 0);
  BaseInfo info = DecodeBaseInfo(dir.Read(kInfoFileName));
  EXPECT_EQ(info.totalMsgs, 0);
  EXPECT_EQ(info.activeMsgs[0], 0);
}

TEST(HudsonDamageTest, AreasNamingNoBoardAreRefused) {
  struct Case {
    const char* boardText;
    uint16_t result;
  };
  // 200 is the last valid board and 201 the first beyond it. Text without digits and negative
  // numbers are refused, while blanks around the 7 are accepted and keep the text three characters
  // wide.
  const Case cases[] = {{"000", kNoSuchBoard},
                        {"201", kNoSuchBoard},
                        {"abc", kNoSuchBoard},
                        {"-01", kNoSuchBoard},
                        {"200", 0},
                        {" 7 ", 0}};
  for (const Case& c : cases) {
    dos::TestDir dir;
    HudsonMsgBase base;
    base.SetAreaPath(c.boardText + dir.Path() + "/base/");
    EXPECT_EQ(base.CreateBase(100, 100), c.result) << c.boardText;
    // A refused board leaves nothing behind, not even the folder.
    EXPECT_EQ(dir.Has("base"), c.result == 0) << c.boardText;
    // For a refused board the answer is the same code although no file exists, so the board is
    // judged before the files. For the others this opens what CreateBase has just made.
    EXPECT_EQ(base.OpenBase(), c.result) << c.boardText;
  }
}

TEST(HudsonDamageTest, FilesThatDoNotFitTogetherAreReported) {
  struct Case {
    const char* name;
    const char* file;
    size_t cutBy;  // bytes taken off the end
  };
  // Each case shortens one file while the others keep two records. The index, for example, goes
  // from 6 bytes to 3 and then has one record beside two headers.
  const Case cases[] = {
      {"index one record short", kIndexFileName, kIndexRecordSize},
      {"addressees one record short", kToIndexFileName, kToIndexRecordSize},
      {"information record short", kInfoFileName, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::TestDir dir;
    WriteRawBase(dir, {RawHeader(1, 1, 0, 1), RawHeader(2, 1, 1, 1)}, {"a\r", "b\r"});
    std::string bytes = dir.Read(c.file);
    dir.Write(c.file, bytes.substr(0, bytes.size() - c.cutBy));
    // Taken after the cut, so the comparison at the end shows whether checking or opening altered
    // the damaged files.
    std::string before = hudson_test::Snapshot(dir);
    HudsonMsgBase base;
    base.SetAreaPath(hudson_test::AreaText(dir, 1));
    EXPECT_EQ(base.CheckFiles(), 2);
    EXPECT_EQ(base.OpenBase(), kFilesInconsistent);
    EXPECT_EQ(hudson_test::Snapshot(dir), before);
  }
}

TEST(HudsonDamageTest, ABaseThatLostAFileIsNotEmptied) {
  dos::TestDir dir;
  {
    // The base is closed and destroyed before a file is removed, so the later open meets the files
    // as a finished session left them.
    auto base = OpenBoard(dir, 1);
    ASSERT_EQ(Store(*base, {}), 0);
    ASSERT_EQ(base->CloseBase(), 0);
  }
  std::filesystem::remove(dir / kToIndexFileName);
  std::string before = hudson_test::Snapshot(dir);
  std::unique_ptr<MsgBase> area;
  // Creating is the step that could do harm: filling in the missing file as for a new base would
  // no longer match the stored message.
  EXPECT_FALSE(OpenOrCreateMsgArea(area, "H001" + dir.Path() + "/").Ok());
  EXPECT_EQ(area, nullptr);
  EXPECT_EQ(hudson_test::Snapshot(dir), before);
}

TEST(HudsonDamageTest, ATornRecordAtTheEndIsOverwrittenByTheNextMessage) {
  dos::TestDir dir;
  WriteRawBase(dir, {RawHeader(1, 1, 0, 1)}, {"a\r"});
  // 50 bytes are less than a header record of 187, and the 100 below less than a text block of
  // 256, so neither tail counts as a record.
  dir.Write(kHeaderFileName, dir.Read(kHeaderFileName) + std::string(50, '\xEE'));
  dir.Write(kTextFileName, dir.Read(kTextFileName) + std::string(100, '\xEE'));
  auto base = OpenBoard(dir, 1);
  ASSERT_EQ(Store(*base, {.text = "b\r"}), 0);
  // The new header starts at 187, after the last whole record, and ends at 374. Appending at the
  // physical end, 237, would have given 424 bytes and shifted the record off its boundary.
  EXPECT_EQ(dir.Read(kHeaderFileName).size(), 2 * kHeaderRecordSize);
  EXPECT_EQ(dir.Read(kTextFileName).size(), 2 * kTextBlockSize);
  base->SeekFirst(2);
  base->ReadHeader();
  // Record numbers start at 0, so message 2 is in record 1.
  EXPECT_EQ(base->GetMsgPos(), 1);
  EXPECT_EQ(hudson_test::ReadWholeText(*base), "b\r");
}

TEST(HudsonDamageTest, AClosedBaseAnswersWithCodes) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  ASSERT_EQ(Store(*base, {}), 0);
  ASSERT_EQ(base->CloseBase(), 0);
  base->SeekFirst(1);
  EXPECT_FALSE(base->SeekFound());
  EXPECT_EQ(base->LastStatus().Code(), kWindowUnreadable);
  base->StartReadText();
  EXPECT_EQ(base->LastStatus().Code(), kTextUnseekable);
  // With the text file out of reach, reading gives an empty line and the end of the text, so a
  // caller looping until EndOfText stops.
  EXPECT_EQ(base->ReadLine(79), "");
  EXPECT_TRUE(base->EndOfText());
  base->SeekFirstTo("All", "");
  EXPECT_FALSE(base->SeekToFound());
  EXPECT_EQ(base->WriteMessage(), 103);
}

// Random bytes in every file: whatever the walk, the text and the search meet, they stay inside
// the files and buffers (the sanitizer build checks that), and every loop ends.
TEST(HudsonDamageTest, RandomBytesNeverLeadOutsideFilesOrBuffers) {
  // The fixed seed makes every run draw the same bytes, so a failing round can be repeated. An
  // added or removed draw changes all that follow.
  std::mt19937 random(20261222);
  auto bytes = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random() & 0xFF);
    return s;
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    dos::TestDir dir;
    // 0 to 11 records, so empty bases are covered too.
    size_t records = random() % 12;
    std::string headers = bytes(records * kHeaderRecordSize);
    std::string index;
    for (size_t r = 0; r < records; ++r) {
      // Mostly small numbers on boards 1 and 2, so that the walks find something to read.
      index += EncodeIndexRecord({static_cast<uint16_t>(random() % 4 == 0 ? random() : r + 1),
                                  static_cast<uint8_t>(random() % 4 == 0 ? random() : 1 + r % 2)});
      // This is the high byte of the start block, set to 0 or 1. Start blocks thus run from 0 to
      // 511 while the text file has fewer than 300, which gives texts both inside and beyond it.
      headers[r * kHeaderRecordSize + kHeaderStartBlockOffset + 1] =
          static_cast<char>(random() % 2);
      // Netmail is the kind whose point addresses lie in the text, so the address calls below have
      // random text to deal with.
      headers[r * kHeaderRecordSize + kHeaderMsgAttrOffset] |= static_cast<char>(kMsgAttrNetmail);
    }
    dir.Write(kHeaderFileName, headers);
    dir.Write(kIndexFileName, index);
    // The header, index and addressee files get the same number of records, so the sizes agree and
    // only the contents are damaged.
    dir.Write(kToIndexFileName, bytes(records * kToIndexRecordSize));
    dir.Write(kTextFileName, bytes(random() % (300 * kTextBlockSize)));
    dir.Write(kInfoFileName, bytes(kInfoRecordSize));

    auto base = OpenBoard(dir, 1 + round % 2);
    int visited = 0;
    for (base->SeekFirst(1); base->SeekFound() && visited < 50; base->SeekNext(), ++visited) {
      base->ReadHeader();
      base->GetOrigAddr();
      base->GetDestAddr();
      ReadLines(*base, static_cast<uint16_t>(1 + random() % 100), 20000);
      // Any 32-bit value may come up, negative ones included, so block and index can both be far
      // outside the text.
      base->SetTextPos(static_cast<int32_t>(random()));
      base->ReadChar();
      base->ReadLine(79);
    }
    // One above the largest 16-bit message number, so the backward walk starts behind every
    // record.
    base->SeekFirst(0x10000);
    for (int i = 0; i < 50; ++i) {
      base->SeekPrior();
      if (!base->SeekFound()) break;
      base->ReadHeader();
    }
    std::string someName = DecodeAddressee(bytes(kToIndexRecordSize));
    int found = 0;
    for (base->SeekFirstTo(someName, "x"); base->SeekToFound() && found < 50; base->SeekNextTo())
      ++found;
    // Without records there is nothing to make current, and the remainder by zero below would be
    // undefined.
    if (records > 0) {
      base->SetMsgPos(static_cast<int32_t>(random() % records));
      base->ReadHeader();
      base->RewriteHeader();
      base->DeleteMessage();
    }
  }
}

}  // namespace
}  // namespace msgbase
