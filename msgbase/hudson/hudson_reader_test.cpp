// Walking a board, reading headers and text, and the search by addressee.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/hudson/hudson_format.h"
#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/hudson/hudson_test_support.h"

namespace msgbase {
namespace {

using namespace hudson;
using hudson_test::Draft;
using hudson_test::OpenBoard;
using hudson_test::RawHeader;
using hudson_test::ReadLines;
using hudson_test::Store;
using hudson_test::WriteRawBase;

// Collects numbers from the first message of the board at or above `from` to the end of the walk.
// SeekFirst puts its threshold at from - 1, so `from` itself is included, and 0 gives the same
// list as 1. ReadHeader runs at each stop because a seek takes no more than the number from the
// index.
std::vector<int32_t> WalkForward(HudsonMsgBase& base, int32_t from) {
  std::vector<int32_t> numbers;
  for (base.SeekFirst(from); base.SeekFound(); base.SeekNext()) {
    base.ReadHeader();
    numbers.push_back(base.GetMsgNumber());
  }
  return numbers;
}

TEST(HudsonReaderTest, TheWalkVisitsOnlyTheBoardInFileOrderSkippingDeleted) {
  dos::TestDir dir;
  auto one = OpenBoard(dir, 1);
  auto two = OpenBoard(dir, 2);
  ASSERT_EQ(Store(*one, {.subject = "a"}), 0);  // 1
  ASSERT_EQ(Store(*two, {.subject = "b"}), 0);  // 2
  ASSERT_EQ(Store(*one, {.subject = "c"}), 0);  // 3
  ASSERT_EQ(Store(*two, {.subject = "d"}), 0);  // 4
  ASSERT_EQ(Store(*one, {.subject = "e"}), 0);  // 5
  // The seek alone makes message 3 current, which is what DeleteMessage acts on; no header has to
  // be read first.
  one->SeekFirst(3);
  ASSERT_EQ(one->DeleteMessage(), 0);

  EXPECT_EQ(WalkForward(*one, 1), (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(WalkForward(*two, 1), (std::vector<int32_t>{2, 4}));
  // Number 2 belongs to the other board and 3 is deleted, so the first record that qualifies above
  // the threshold of 1 is 5.
  EXPECT_EQ(WalkForward(*one, 2), (std::vector<int32_t>{5}));
  EXPECT_EQ(WalkForward(*one, 6), (std::vector<int32_t>{}));
  EXPECT_EQ(WalkForward(*one, 0), (std::vector<int32_t>{1, 5}));

  one->SeekFirst(5);
  one->ReadHeader();
  EXPECT_EQ(one->GetSubject(), "e");
  EXPECT_EQ(one->GetBoardNumber(), 1);
  // The position is the zero-based record in the shared index, not a place within the board.
  // Message 5 is record 4 because the records of board 2 and the deleted message still count.
  EXPECT_EQ(one->GetMsgPos(), 4);
  EXPECT_EQ(hudson_test::ReadWholeText(*one), "Hello\r");
  EXPECT_EQ(one->GetMsgCount(), 2);
}

TEST(HudsonReaderTest, SeekPriorFromTheFirstMessageEndsTheWalk) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  ASSERT_EQ(Store(*base, {}), 0);
  ASSERT_EQ(Store(*base, {}), 0);
  base->SeekFirst(2);
  // After this step the walk stands on index record 0, so the next SeekPrior finds no earlier
  // window to load and reports the end.
  base->SeekPrior();
  ASSERT_TRUE(base->SeekFound());
  base->ReadHeader();
  EXPECT_EQ(base->GetMsgNumber(), 1);
  base->SeekPrior();
  EXPECT_FALSE(base->SeekFound());
}

// Enough records for the index window to move forwards and backwards several times.
TEST(HudsonReaderTest, WalkAcrossManyIndexWindowsBothWays) {
  dos::TestDir dir;
  auto one = OpenBoard(dir, 1);
  auto two = OpenBoard(dir, 2);
  // Message i + 1 goes to board 1 when i is divisible by 3, giving it 1, 4, ... 700, while board 2
  // ends at 699. With 250 records to a window, the forward walk loads windows at records 0, 250
  // and 500, then an empty one at 700.
  for (int i = 0; i < 700; ++i) {
    ASSERT_EQ(Store(i % 3 == 0 ? *one : *two, {}), 0);
  }
  ASSERT_EQ(one->OpenBase(), 0);  // re-reads the counters the other object raised

  std::vector<int32_t> expected;
  for (int i = 0; i < 700; i += 3) expected.push_back(i + 1);
  EXPECT_EQ(WalkForward(*one, 1), expected);

  std::vector<int32_t> backwards;
  one->SeekFirst(701);  // no such message: the walk stands behind the last
  // The failed seek left the window start at 700 and the current number above any 16-bit one, so
  // the first SeekPrior accepts 700. Going back, windows start at 450, 200 and 0, the last holding
  // just 200 records; their borders differ from those of the forward walk.
  for (one->SeekPrior(); one->SeekFound(); one->SeekPrior()) {
    one->ReadHeader();
    backwards.push_back(one->GetMsgNumber());
  }
  std::vector<int32_t> reversed(expected.rbegin(), expected.rend());
  EXPECT_EQ(backwards, reversed);
  EXPECT_EQ(one->GetHighActiveNumber(), 700);
  EXPECT_EQ(two->GetHighActiveNumber(), 699);
}

TEST(HudsonReaderTest, HighestActiveNumberSkipsDeletedAndOtherBoards) {
  dos::TestDir dir;
  auto one = OpenBoard(dir, 1);
  auto two = OpenBoard(dir, 2);
  EXPECT_EQ(one->GetHighActiveNumber(), 0);
  ASSERT_EQ(Store(*one, {}), 0);  // 1
  ASSERT_EQ(Store(*one, {}), 0);  // 2
  ASSERT_EQ(Store(*one, {}), 0);  // 3
  EXPECT_EQ(one->GetHighActiveNumber(), 3);
  ASSERT_EQ(one->DeleteMessage(), 0);  // the one just stored
  EXPECT_EQ(one->GetHighActiveNumber(), 2);
  ASSERT_EQ(Store(*two, {}), 0);  // 4, on board 2
  ASSERT_EQ(one->OpenBase(), 0);
  // The highest number is counted over the whole base, so board 1 sees the 4 stored on board 2,
  // while its own highest active message remains 2.
  EXPECT_EQ(one->GetHighMsgNumber(), 4);
  EXPECT_EQ(one->GetHighActiveNumber(), 2);
  EXPECT_EQ(two->GetHighActiveNumber(), 4);
}

TEST(HudsonReaderTest, TextOverSixtyFourBlocksIsReadToTheEndOfBlockSixtyFour) {
  dos::TestDir dir;
  std::vector<std::string> blocks;
  std::string expected;
  for (int b = 0; b < 70; ++b) {
    blocks.push_back(std::string(255, static_cast<char>('A' + b % 26)));
    if (b < 64) expected += blocks.back();
  }
  WriteRawBase(dir, {RawHeader(1, 1, 0, 70)}, blocks);
  auto base = OpenBoard(dir, 1);
  base->SeekFirst(1);
  base->ReadHeader();
  EXPECT_EQ(hudson_test::ReadWholeText(*base), expected);
  EXPECT_EQ(base->LastStatus().Code(), 0);
}

TEST(HudsonReaderTest, ALastLineWithoutCrIsReturnedWholeThenTheTextEnds) {
  dos::TestDir dir;
  WriteRawBase(dir, {RawHeader(1, 1, 0, 1)}, {"one\rtwo"});
  auto base = OpenBoard(dir, 1);
  base->SeekFirst(1);
  base->ReadHeader();
  base->StartReadText();
  EXPECT_EQ(base->ReadLine(79), "one");
  EXPECT_FALSE(base->LastLineWrapped());
  EXPECT_EQ(base->ReadLine(79), "two");
  // ReadLine marks the line open at its start and a CR alone closes it, so a last line without one
  // counts as wrapped.
  EXPECT_TRUE(base->LastLineWrapped());
  // The end is reported by the call that finds nothing left, not by the one that delivers the last
  // characters. A reading loop therefore gets one empty line before it stops.
  EXPECT_FALSE(base->EndOfText());
  EXPECT_EQ(base->ReadLine(79), "");
  EXPECT_TRUE(base->EndOfText());
}

TEST(HudsonReaderTest, ReadLineWrapsSkipsAndJoinsBlocks) {
  struct Case {
    std::string text;
    uint16_t max;
    std::vector<std::string> lines;
  };
  // With a limit of 12, the second case reads "aaaa bbbb cc" and goes back to just after the last
  // space, which stays on the first line. Without a space, the line is cut at the limit. LF and
  // the soft CR (octal 215) are dropped, and two CRs in a row give an empty line. In the last case
  // the limit is reached at the end of block 1 and reading has moved to block 2, so going back to
  // the space must restore the block as well as the index.
  const Case cases[] = {
      {"aaaa bbbb cccc\r", 10, {"aaaa bbbb ", "cccc"}},
      {"aaaa bbbb cccc\r", 12, {"aaaa bbbb ", "cccc"}},
      {"abcdefghij\r", 4, {"abcd", "efgh", "ij"}},
      {"ab\n\215cd\r\rx\r", 79, {"abcd", "", "x"}},
      // A single blank after the break is dropped, a second one is kept.
      {"aaaa  bb\r", 5, {"aaaa ", "bb"}},
      {"aaaa   bb\r", 5, {"aaaa ", " bb"}},
      // One line across the boundary of two blocks.
      {std::string(300, 'x') + "\r", 255, {std::string(255, 'x'), std::string(45, 'x')}},
      {std::string(250, 'x') + " yyyyyyyyyy\r", 255, {std::string(250, 'x') + " ", "yyyyyyyyyy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    // A new folder for each case makes its message number 1, which the seek below relies on.
    dos::TestDir dir;
    auto base = OpenBoard(dir, 1);
    ASSERT_EQ(Store(*base, {.text = c.text}), 0);
    base->SeekFirst(1);
    base->ReadHeader();
    EXPECT_EQ(ReadLines(*base, c.max), c.lines);
  }
}

TEST(HudsonReaderTest, ATextPositionTakenIsReadFromAgain) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  // 254 letters and the CR fill the first block of 255 exactly, so the second line begins in block
  // 2.
  ASSERT_EQ(Store(*base, {.text = std::string(254, 'a') + "\rsecond\rthird\r"}), 0);
  base->SeekFirst(1);
  base->ReadHeader();
  base->StartReadText();
  EXPECT_EQ(base->GetTextPos(), 65536 + 1);
  EXPECT_EQ(base->ReadLine(255), std::string(254, 'a'));
  // A position is block * 65536 + index, both counted from 1. ReadLine has already moved on to the
  // next block, so this is 2 * 65536 + 1 = 131073.
  int32_t pos = base->GetTextPos();
  EXPECT_EQ(base->ReadLine(255), "second");
  EXPECT_EQ(base->ReadLine(255), "third");
  base->SetTextPos(pos);
  EXPECT_EQ(base->ReadLine(255), "second");
  // Zero would name block 0, index 0; both parts are raised to 1, which is the start of the text.
  base->SetTextPos(0);
  EXPECT_EQ(base->ReadLine(255), std::string(254, 'a'));
}

TEST(HudsonReaderTest, ControlLinesAreTextAndReadTextLineSkipsThem) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  base->SetAreaKind(kNetmailArea);
  base->StartNewMessage();
  base->SetDestAddr({2, 280, 5555, 7});
  base->WriteKludge("\x01MSGID: 2:280/1 12345678");
  base->WriteLine("Body");
  ASSERT_EQ(base->WriteMessage(), 0);
  base->SetAreaKind(kEchoArea);
  base->StartNewMessage();
  base->SetDestAddr({2, 280, 5555, 7});
  ASSERT_EQ(base->WriteMessage(), 0);

  // Points live only in the control lines of netmail.
  base->SeekFirst(2);
  base->ReadHeader();
  // The echo message was given point 7 too, but without the netmail attribute its text is not
  // searched for points, so the point reads as 0.
  EXPECT_EQ(base->GetDestAddr(), (fido::FidoAddress{2, 280, 5555, 0}));
  base->SeekFirst(1);
  base->ReadHeader();
  EXPECT_EQ(base->GetDestAddr(), (fido::FidoAddress{2, 280, 5555, 7}));
  EXPECT_EQ(base->GetOrigAddr(), (fido::FidoAddress{}));
  EXPECT_EQ(ReadLines(*base, 79),
            (std::vector<std::string>{"\x01TOPT 7", "\x01MSGID: 2:280/1 12345678", "Body"}));
  // ReadLines has used up the text, so it must be started again before ReadTextLine can pass over
  // both control lines.
  base->StartReadText();
  EXPECT_EQ(base->ReadTextLine(79), "Body");
}

TEST(HudsonReaderTest, TheSearchCoversEveryBoardAndSkipsReceivedMessages) {
  dos::TestDir dir;
  auto one = OpenBoard(dir, 1);
  auto two = OpenBoard(dir, 2);
  ASSERT_EQ(Store(*one, {.to = "Alice Smith", .subject = "1"}), 0);
  ASSERT_EQ(Store(*two, {.to = "ALICE SMITH", .subject = "2"}), 0);
  ASSERT_EQ(Store(*one, {.to = "Bob", .subject = "3"}), 0);
  ASSERT_EQ(Store(*two, {.to = "alice smith", .subject = "4"}), 0);
  ASSERT_EQ(Store(*one, {.to = "", .subject = "5"}), 0);
  ASSERT_EQ(Store(*two, {.to = "Carol", .subject = "6"}), 0);
  two->SeekFirst(4);
  two->ReadHeader();
  two->SetReceived(true);
  ASSERT_EQ(two->RewriteHeader(), 0);
  // Another program marked message 4 received in its header only: the header decides.
  std::string addressees = dir.Read(kToIndexFileName);
  // Records count from 0, so message 4 is record 3. With its name back in place the index matches
  // again, and the received mark in the header is what keeps it out of the results.
  addressees.replace(3 * kToIndexRecordSize, kToIndexRecordSize, EncodeAddressee("alice smith"));
  dir.Write(kToIndexFileName, addressees);

  // Board 9 holds no messages, so whatever is found comes from other boards.
  auto searcher = OpenBoard(dir, 9);
  std::vector<std::string> found;
  // Case and outer blanks of the name are ignored. The empty second name matches nothing,
  // otherwise message 5, addressed to nobody, would be found.
  for (searcher->SeekFirstTo("  alice smith ", ""); searcher->SeekToFound();
       searcher->SeekNextTo()) {
    found.push_back(searcher->GetSubject() + "@" + std::to_string(searcher->GetBoardNumber()));
  }
  EXPECT_EQ(found, (std::vector<std::string>{"1@1", "2@2"}));

  found.clear();
  // SeekFirstTo starts again from the first record, so the same object can search anew after
  // reaching the end; a match on the second name is enough.
  for (searcher->SeekFirstTo("nobody", "carol"); searcher->SeekToFound(); searcher->SeekNextTo()) {
    found.push_back(searcher->GetSubject());
  }
  EXPECT_EQ(found, (std::vector<std::string>{"6"}));
}

}  // namespace
}  // namespace msgbase
