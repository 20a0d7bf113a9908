// What storing, rewriting and deleting leave in the files, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "dos/file.h"
#include "msgbase/factory.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/hudson/hudson_msg_base.h"
#include "msgbase/hudson/hudson_test_support.h"

namespace msgbase {
namespace {

using namespace hudson;
using hudson_test::Draft;
using hudson_test::OpenBoard;
using hudson_test::Store;

// Expected records are built byte by byte here, apart from the codecs under test.
void Put16(std::string& bytes, size_t at, uint16_t value) {
  // Low byte first: 280 is 0x0118 and is stored as 0x18, 0x01.
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
void PutText(std::string& bytes, size_t at, const std::string& text) {
  // A length byte comes first, then the characters. Exactly as many bytes are replaced as
  // inserted, so the record keeps its size and the zeros after the text stay.
  bytes[at] = static_cast<char>(text.size());
  bytes.replace(at + 1, text.size(), text);
}

// Builds the counter record: lowest number, always 1 here, then highest, total and one 16-bit
// count per board. Board 3 has its count at 6 + 2 * 2 = 10; board 0 leaves all the counts at zero.
std::string InfoRecord(uint16_t high, uint16_t total, int board, uint16_t active) {
  std::string bytes(kInfoRecordSize, '\0');
  Put16(bytes, 0, 1);
  Put16(bytes, 2, high);
  Put16(bytes, 4, total);
  if (board > 0) Put16(bytes, 6 + 2 * (board - 1), active);
  return bytes;
}

// Expects zeros behind the text, so stray bytes left in the unused part of a block would fail the
// comparison.
std::string Block(const std::string& characters) {
  std::string bytes(kTextBlockSize, '\0');
  PutText(bytes, 0, characters);
  return bytes;
}

std::string Addressee(const std::string& name) {
  std::string bytes(kToIndexRecordSize, '\0');
  PutText(bytes, 0, name);
  return bytes;
}

TEST(HudsonWriterTest, OpeningAnEmptyFolderCreatesTheFiveFiles) {
  dos::TestDir dir;
  std::unique_ptr<MsgBase> area;
  // The subfolder "base" does not exist yet, so opening has to create it along with the files.
  ASSERT_TRUE(OpenOrCreateMsgArea(area, "H001" + dir.Path() + "/base/").Ok());
  for (const char* name : {"msghdr.bbs", "msgtxt.bbs", "msgidx.bbs", "msgtoidx.bbs"}) {
    ASSERT_TRUE(dir.Has(std::string("base/") + name)) << name;
    EXPECT_EQ(dir.Read(std::string("base/") + name), "") << name;
  }
  EXPECT_EQ(dir.Read("base/msginfo.bbs"), InfoRecord(0, 0, 0, 0));
  auto entries = std::filesystem::directory_iterator(dir / "base");
  // Counting the entries shows that no export or last-read file is made before it is needed.
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 5);
  EXPECT_EQ(area->GetHighMsgNumber(), 0);
  EXPECT_EQ(area->GetHighActiveNumber(), 0);
  EXPECT_TRUE(CloseMsgArea(area));
}

// Every field gets a value that can be told apart from its neighbours where possible, and the
// whole record is compared, so a shifted offset or a stray byte shows up.
TEST(HudsonWriterTest, FirstMessageIsNumberOneAtRecordZeroAndBlockZero) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 3);
  base->StartNewMessage();
  base->SetFromName("Sysop");
  base->SetToName("All");
  base->SetSubject("Test");
  base->SetDate("12-22-26");
  base->SetTime("14:05");
  // Both points are 0, so no control lines join the text and the block holds "Hello\r" alone.
  base->SetOrigAddr({2, 280, 1, 0});
  base->SetDestAddr({2, 280, 5555, 0});
  base->SetCost(7);
  base->SetReplyTo(4);
  base->SetLocal(true);
  base->SetPrivate(true);
  base->SetCrash(true);
  base->SetFileReq(true);
  base->WriteLine("Hello");
  ASSERT_EQ(base->WriteMessage(), 0);
  // Positions count from 0 while message numbers count from 1.
  EXPECT_EQ(base->GetMsgPos(), 0);

  std::string header(kHeaderRecordSize, '\0');
  Put16(header, 0, 1);                   // MsgNum
  Put16(header, 2, 4);                   // PrevReply
  Put16(header, 8, 0);                   // StartBlock
  Put16(header, 10, 1);                  // NumBlocks
  Put16(header, 12, 280);                // DestNet
  Put16(header, 14, 5555);               // DestNode
  Put16(header, 16, 280);                // OrigNet
  Put16(header, 18, 1);                  // OrigNode
  header[20] = 2;                        // DestZone
  header[21] = 2;                        // OrigZone
  Put16(header, 22, 7);                  // Cost
  header[24] = 0x48;                     // MsgAttr: local, private
  header[25] = static_cast<char>(0x88);  // NetAttr: crash, file request
  header[26] = 3;                        // Board
  PutText(header, 27, "14:05");
  PutText(header, 33, "12-22-26");
  PutText(header, 42, "All");
  PutText(header, 78, "Sysop");
  PutText(header, 114, "Test");
  EXPECT_EQ(dir.Read("msghdr.bbs"), header);
  // The length is passed because the literal contains a zero byte, at which a plain conversion
  // would stop: number 1 in two bytes, then board 3.
  EXPECT_EQ(dir.Read("msgidx.bbs"), std::string("\x01\x00\x03", 3));
  EXPECT_EQ(dir.Read("msgtoidx.bbs"), Addressee("All"));
  EXPECT_EQ(dir.Read("msgtxt.bbs"), Block("Hello\r"));
  EXPECT_EQ(dir.Read("msginfo.bbs"), InfoRecord(1, 1, 3, 1));
  EXPECT_FALSE(dir.Has("echomail.bbs"));
  EXPECT_FALSE(dir.Has("netmail.bbs"));
}

// The 255 characters fill a block, and the line end added by WriteMessage makes 256 bytes, hence a
// second block holding one character.
TEST(HudsonWriterTest, FullBlockWithoutLineEndGetsASecondBlockForTheCr) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  ASSERT_EQ(Store(*base, {.text = std::string(255, 'x')}), 0);
  EXPECT_EQ(dir.Read("msgtxt.bbs"), Block(std::string(255, 'x')) + Block("\r"));
  std::string header = dir.Read("msghdr.bbs");
  ASSERT_EQ(header.size(), kHeaderRecordSize);
  EXPECT_EQ(header.substr(8, 4), std::string("\x00\x00\x02\x00", 4));  // StartBlock 0, NumBlocks 2

  // The next message starts after both blocks.
  ASSERT_EQ(Store(*base, {.text = ""}), 0);
  header = dir.Read("msghdr.bbs");
  // The second header starts one record further on. Its start block is 2, the number of blocks
  // already in the file, and its count is 1 although the text is empty.
  EXPECT_EQ(header.substr(kHeaderRecordSize + 8, 4), std::string("\x02\x00\x01\x00", 4));
  EXPECT_EQ(dir.Read("msgtxt.bbs").substr(2 * kTextBlockSize), Block(""));
}

TEST(HudsonWriterTest, TextBeyondSixtyFourBlocksIsCutAndSaidSo) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  // Offers 64 * 255 + 10 = 16330 characters, of which 16320 are kept. The return code reports the
  // cut, yet the message is in the base, as the count of 1 shows.
  ASSERT_EQ(Store(*base, {.text = std::string(64 * 255 + 10, 'y')}), kTextCut);
  EXPECT_NE(base->LastStatus().Operation().find("at most 16320 bytes"), std::string::npos);
  EXPECT_EQ(base->GetMsgCount(), 1);
  // One character less than the limit leaves room for the line end: 16319 + 1 = 16320 fills 64
  // blocks exactly and nothing is cut.
  ASSERT_EQ(Store(*base, {.text = std::string(64 * 255 - 1, 'y')}), 0);
  std::string text = dir.Read("msgtxt.bbs");
  // Two messages of 64 blocks each.
  ASSERT_EQ(text.size(), 2 * 64 * kTextBlockSize);
  // The last block is full: no room is left for the line end either.
  EXPECT_EQ(text.substr(63 * kTextBlockSize, kTextBlockSize), Block(std::string(255, 'y')));
}

TEST(HudsonWriterTest, NetmailPointsWriteTheirControlLinesFirst) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  // The kind has to be known before the addresses are set, because the setters consult it when
  // deciding on a control line.
  base->SetAreaKind(kNetmailArea);
  base->StartNewMessage();
  base->SetDestAddr({2, 280, 5555, 7});
  base->SetOrigAddr({2, 280, 1, 3});
  base->WriteLine("Hi");
  ASSERT_EQ(base->WriteMessage(), 0);
  // The control lines stand in the order of the setter calls, destination before origin, and ahead
  // of the body.
  EXPECT_EQ(dir.Read("msgtxt.bbs"), Block("\001TOPT 7\r\001FMPT 3\rHi\r"));
  EXPECT_EQ(static_cast<uint8_t>(dir.Read("msghdr.bbs")[kHeaderMsgAttrOffset]), kMsgAttrNetmail);

  // Points outside netmail areas write nothing into the text.
  base->SetAreaKind(kEchoArea);
  base->StartNewMessage();
  base->SetDestAddr({2, 280, 5555, 7});
  base->WriteLine("Hi");
  ASSERT_EQ(base->WriteMessage(), 0);
  EXPECT_EQ(dir.Read("msgtxt.bbs").substr(kTextBlockSize), Block("Hi\r"));
  // The point is still available in memory although neither the text nor the header record
  // received it.
  EXPECT_EQ(base->GetDestAddr().point, 7);
}

TEST(HudsonWriterTest, AreaKindAndExportPendingSetTheBitsAndTheExportLists) {
  struct Case {
    uint8_t kind;
    bool exportPending;
    uint8_t msgAttr;
    const char* list;  // the export list that gets header record 1, or nullptr
  };
  // A pending export in a local area sets no bit and makes no list; in a netmail area the netmail
  // bit is set with or without a pending export.
  const Case cases[] = {
      {kLocalArea, true, 0x00, nullptr},
      {kEchoArea, false, 0x00, nullptr},
      {kEchoArea, true, kMsgAttrEchoExport, "echomail.bbs"},
      {kNetmailArea, false, kMsgAttrNetmail, nullptr},
      {kNetmailArea, true, kMsgAttrNetmail | kMsgAttrNetExport, "netmail.bbs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << " pending " << c.exportPending);
    dos::TestDir dir;
    auto base = OpenBoard(dir, 2);
    ASSERT_EQ(Store(*base, {}), 0);  // record 0, so the list shows the record number
    ASSERT_EQ(Store(*base, {.kind = c.kind, .exportPending = c.exportPending}), 0);
    EXPECT_EQ(
        static_cast<uint8_t>(dir.Read("msghdr.bbs")[kHeaderRecordSize + kHeaderMsgAttrOffset]),
        c.msgAttr);
    // Both lists are looked at in every case, so a record written to the wrong one is noticed as
    // well.
    for (const char* list : {"echomail.bbs", "netmail.bbs"}) {
      bool expected = c.list != nullptr && std::string(c.list) == list;
      EXPECT_EQ(dir.Has(list), expected) << list;
      if (expected) {
        // The list names the message by its header record, 1, in two bytes with the low one first.
        // The message number would have been 2.
        EXPECT_EQ(dir.Read(list), std::string("\x01\x00", 2));
      }
    }
  }
}

TEST(HudsonWriterTest, DeletingTwiceCountsOnce) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 5);
  ASSERT_EQ(Store(*base, {.to = "Alice"}), 0);
  ASSERT_EQ(Store(*base, {.to = "Bob"}), 0);
  base->SeekFirst(1);
  ASSERT_TRUE(base->SeekFound());
  ASSERT_EQ(base->DeleteMessage(), 0);
  // HighMsg stays at 2 because numbers are not given back; only the total and the board's count
  // drop to 1.
  EXPECT_EQ(dir.Read("msginfo.bbs"), InfoRecord(2, 1, 5, 1));
  // The deleted message's index record has its number replaced by 0xFFFF but keeps board 5, and
  // the second record is untouched.
  EXPECT_EQ(dir.Read("msgidx.bbs"), std::string("\xFF\xFF\x05\x02\x00\x05", 6));
  EXPECT_EQ(dir.Read("msgtoidx.bbs"), Addressee("* Deleted *") + Addressee("Bob"));
  EXPECT_EQ(static_cast<uint8_t>(dir.Read("msghdr.bbs")[kHeaderMsgAttrOffset]), kMsgAttrDeleted);
  EXPECT_TRUE(base->IsDeleted());
  EXPECT_EQ(base->GetMsgCount(), 1);

  std::string before = hudson_test::Snapshot(dir);
  // The position still stands on the deleted message. The snapshot covers the counters as well, so
  // a second decrement would change it.
  ASSERT_EQ(base->DeleteMessage(), 0);
  EXPECT_EQ(hudson_test::Snapshot(dir), before);
}

TEST(HudsonWriterTest, RewriteHeaderMarksReceivedInTheAddresseeFile) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  ASSERT_EQ(Store(*base, {.to = "Alice"}), 0);
  base->SeekFirst(1);
  // Loads the stored header before the flag is changed, since RewriteHeader writes back the
  // complete record and not just the attribute.
  base->ReadHeader();
  base->SetReceived(true);
  ASSERT_EQ(base->RewriteHeader(), 0);
  EXPECT_EQ(dir.Read("msgtoidx.bbs"), Addressee("* Received *"));
  // Receiving changes the addressee record but not the index, unlike deleting: number 1 on board 1
  // remains.
  EXPECT_EQ(dir.Read("msgidx.bbs"), std::string("\x01\x00\x01", 3));
  EXPECT_EQ(static_cast<uint8_t>(dir.Read("msghdr.bbs")[kHeaderMsgAttrOffset]), kMsgAttrReceived);

  // No message stands there: nothing is written past the end of the files.
  base->SetMsgPos(1);
  EXPECT_NE(base->RewriteHeader(), 0);
  EXPECT_EQ(dir.Read("msghdr.bbs").size(), kHeaderRecordSize);
}

// Short values are filled with zeros on the left, long ones cut on the right, and the separators
// then put over fixed places. "1-2-26" becomes "001-2-26" and then "00--2-26"; "905" becomes
// "00905" and then "00:05", its 9 overwritten by the colon.
TEST(HudsonWriterTest, DateAndTimeArePaddedAndGetTheirSeparators) {
  struct Case {
    const char* date;
    const char* storedDate;
    const char* time;
    const char* storedTime;
  };
  const Case cases[] = {
      {"12-22-26", "12-22-26", "14:05", "14:05"},
      {"1-2-26", "00--2-26", "9:05", "09:05"},  // malformed dates are not repaired
      {"", "00-00-00", "905", "00:05"},
      {"12-22-2026", "12-22-20", "14:05:33", "14:05"},
  };
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  for (const Case& c : cases) {
    base->StartNewMessage();
    base->SetDate(c.date);
    base->SetTime(c.time);
    EXPECT_EQ(base->GetDate(), c.storedDate) << c.date;
    EXPECT_EQ(base->GetTime(), c.storedTime) << c.time;
  }
  // Stores the message of the last case only; the earlier ones were dropped by StartNewMessage.
  ASSERT_EQ(base->WriteMessage(), 0);
  std::string header = dir.Read("msghdr.bbs");
  // The octal escape \010 takes three digits, so it is the length byte 8, and the text starts with
  // the 12 behind it: nine bytes in all.
  EXPECT_EQ(header.substr(kHeaderPostDateOffset, 9), std::string("\01012-22-20"));
  EXPECT_EQ(header.substr(kHeaderPostTimeOffset, 6), std::string("\00514:05"));
}

TEST(HudsonWriterTest, StartNewMessageGivesTheBlankFields) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  // These values are set so that StartNewMessage has something to clear.
  base->SetToName("Someone");
  base->SetCrash(true);
  base->SetExportPending(true);
  base->StartNewMessage();
  EXPECT_EQ(base->GetToName(), "* Blank *");
  EXPECT_EQ(base->GetFromName(), "* Blank *");
  EXPECT_EQ(base->GetSubject(), "* Blank *");
  EXPECT_EQ(base->GetDate(), "00-00-00");
  EXPECT_EQ(base->GetTime(), "00:00");
  EXPECT_FALSE(base->IsCrash());
  EXPECT_FALSE(base->IsExportPending());
  // An empty text gets no line end: one empty block.
  ASSERT_EQ(base->WriteMessage(), 0);
  EXPECT_EQ(dir.Read("msgtxt.bbs"), Block(""));
}

// Names keep 35 characters and the subject 72. The getters already return the cut text, before
// anything is stored.
TEST(HudsonWriterTest, LongNamesAreCutToTheirFields) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  base->StartNewMessage();
  base->SetToName(std::string(40, 't'));
  base->SetFromName(std::string(40, 'f'));
  base->SetSubject(std::string(80, 's'));
  EXPECT_EQ(base->GetToName(), std::string(35, 't'));
  EXPECT_EQ(base->GetFromName(), std::string(35, 'f'));
  EXPECT_EQ(base->GetSubject(), std::string(72, 's'));
}

TEST(HudsonWriterTest, LastReadBeyondTheFileReadsZeroAndExtendsWithZeroRecords) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 5);
  EXPECT_EQ(base->GetLastRead(3), 0);
  // Asking for a user's entry must not create the file; only setting one does.
  EXPECT_FALSE(dir.Has("lastread.bbs"));
  base->SetLastRead(2, 17);
  // Users count from 0, so an entry for user 2 needs three records, the first two all zero. Board
  // 5 lies 2 * (5 - 1) = 8 bytes into the third.
  std::string expected(3 * kLastReadRecordSize, '\0');
  Put16(expected, 2 * kLastReadRecordSize + 2 * (5 - 1), 17);
  EXPECT_EQ(dir.Read("lastread.bbs"), expected);
  EXPECT_EQ(base->GetLastRead(2), 17);
  EXPECT_EQ(base->GetLastRead(1), 0);
  EXPECT_EQ(base->GetLastRead(3), 0);
  // A negative user number reads as zero, just like a user beyond the file.
  EXPECT_EQ(base->GetLastRead(-1), 0);

  // Another board of the same user keeps its own entry.
  auto other = OpenBoard(dir, 6);
  // Writes into the record user 2 already has, so the entry of board 5 must survive the update.
  other->SetLastRead(2, 99);
  EXPECT_EQ(base->GetLastRead(2), 17);
  EXPECT_EQ(other->GetLastRead(2), 99);
}

TEST(HudsonWriterTest, TheLockCoversBytes406And407) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 1);
  dos::File other;
  ASSERT_EQ(other.Open(dir / "msginfo.bbs", dos::Access::kReadWrite).Code(), 0);
  ASSERT_TRUE(base->LockBase());
  // Each byte is tried by itself through a second handle, which shows that both are covered; byte
  // 408 can be locked, so the range ends there.
  EXPECT_EQ(other.Lock(406, 1).Code(), 33);
  EXPECT_EQ(other.Lock(407, 1).Code(), 33);
  EXPECT_EQ(other.Lock(408, 1).Code(), 0);
  EXPECT_TRUE(base->LockBase());  // does not nest
  ASSERT_TRUE(base->UnlockBase());
  // One release is enough after two LockBase calls, and both bytes are free again.
  EXPECT_EQ(other.Lock(406, 2).Code(), 0);
}

TEST(HudsonWriterTest, MessagesStoredUnderTheCallersLockAreCountedAtItsRelease) {
  dos::TestDir dir;
  auto base = OpenBoard(dir, 4);
  ASSERT_TRUE(base->LockBase());
  ASSERT_EQ(Store(*base, {}), 0);
  ASSERT_EQ(Store(*base, {}), 0);
  // Both messages are in the other files by now, but the counters on disk still describe an empty
  // base.
  EXPECT_EQ(dir.Read("msginfo.bbs"), InfoRecord(0, 0, 0, 0));
  ASSERT_EQ(base->OpenBase(), 0);  // opening again keeps the raised counters of the copy
  ASSERT_TRUE(base->UnlockBase());
  EXPECT_EQ(dir.Read("msginfo.bbs"), InfoRecord(2, 2, 4, 2));

  // Closing or destroying with the lock still held writes the counters back too.
  ASSERT_TRUE(base->LockBase());
  ASSERT_EQ(Store(*base, {}), 0);
  ASSERT_EQ(base->CloseBase(), 0);
  EXPECT_EQ(dir.Read("msginfo.bbs"), InfoRecord(3, 3, 4, 3));
  ASSERT_EQ(base->OpenBase(), 0);
  ASSERT_TRUE(base->LockBase());
  ASSERT_EQ(Store(*base, {}), 0);
  // The destructor is the last chance to save the counters: without the write the file would still
  // say 3.
  base.reset();
  EXPECT_EQ(dir.Read("msginfo.bbs"), InfoRecord(4, 4, 4, 4));
}

}  // namespace
}  // namespace msgbase
