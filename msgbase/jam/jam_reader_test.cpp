// Reading a JAM base: the walk over the messages, headers, the prelude of control lines, the text,
// the search by addressee and the last-read records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/jam/jam_test_base.h"

namespace msgbase::jam {
namespace {

using JamReaderTest = JamBaseTest;

// A second JamMsgBase opens the same path for the checks, so the values come from the files and
// not from what base_ still holds in memory. The reply numbers, cost and attributes pass through
// the fixed header, while the names, subject and addresses pass through subfields, so both routes
// are covered.
TEST_F(JamReaderTest, EveryFieldReadsBackAsWritten) {
  base_.SetAreaKind(kEchoArea);
  base_.StartNewMessage();
  base_.SetFromName("Ann Example");
  base_.SetToName("Bob Example");
  base_.SetSubject("Greetings");
  base_.SetDestAddr({2, 250, 107, 1});
  base_.SetOrigAddr({2, 250, 1, 0});
  base_.SetCost(9);
  base_.SetReplyTo(3);
  base_.SetFirstReply(4);
  base_.SetNextReply(5);
  // The date is month, day, year, matching the MM-DD-YY mask ReadHeader formats with. The time
  // 04:05 also checks that hour and minute keep their leading zeros.
  base_.SetDate("01-02-03");
  base_.SetTime("04:05");
  base_.SetPrivate(true);
  base_.SetCrash(true);
  base_.WriteLine("Hi");
  ASSERT_EQ(base_.WriteMessage(), 0);

  JamMsgBase reader;
  reader.SetAreaPath(AreaText());
  ASSERT_EQ(reader.OpenBase(), 0);
  reader.SeekFirst(1);
  ASSERT_TRUE(reader.SeekFound());
  reader.ReadHeader();
  EXPECT_EQ(reader.LastStatus().Code(), 0);
  EXPECT_EQ(reader.GetMsgNumber(), 1);
  EXPECT_EQ(reader.GetFromName(), "Ann Example");
  EXPECT_EQ(reader.GetToName(), "Bob Example");
  EXPECT_EQ(reader.GetSubject(), "Greetings");
  EXPECT_EQ(reader.GetDestAddr(), (fido::FidoAddress{2, 250, 107, 1}));
  EXPECT_EQ(reader.GetOrigAddr(), (fido::FidoAddress{2, 250, 1, 0}));
  EXPECT_EQ(reader.GetCost(), 9);
  EXPECT_EQ(reader.GetReplyTo(), 3);
  EXPECT_EQ(reader.GetFirstReply(), 4);
  EXPECT_EQ(reader.GetNextReply(), 5);
  EXPECT_EQ(reader.GetDate(), "01-02-03");
  EXPECT_EQ(reader.GetTime(), "04:05");
  EXPECT_TRUE(reader.IsPrivate());
  EXPECT_TRUE(reader.IsCrash());
  EXPECT_FALSE(reader.IsLocal());
  EXPECT_FALSE(reader.IsReceived());
  EXPECT_FALSE(reader.IsReceipt());
  EXPECT_TRUE(reader.IsExportPending());
  // No control lines were written, so prelude and epilogue stay empty and the text stands alone;
  // the CR comes from WriteLine.
  EXPECT_EQ(ReadAllText(reader), "Hi\r");
  EXPECT_EQ(reader.GetMsgCount(), 1);
  reader.CloseBase();
}

TEST_F(JamReaderTest, WalkSkipsDeletedMessagesBothWays) {
  for (const char* from : {"A", "B", "C", "D"}) ASSERT_EQ(Store(from, "Bob", "x\r"), 0);
  for (int number : {1, 2, 4}) {
    base_.SeekFirst(number);
    base_.ReadHeader();
    ASSERT_EQ(base_.DeleteMessage(), 0);
  }
  EXPECT_EQ(Senders(base_), std::vector<std::string>{"C"});
  EXPECT_EQ(base_.GetMsgCount(), 1);
  EXPECT_EQ(base_.GetHighActiveNumber(), 3);
  // The seek tries 4, finds it deleted and stops at 5, one past the highest number. SeekPrior then
  // steps back over 4 to the live message 3, so a walk that ran off the end can turn round.
  base_.SeekFirst(4);
  EXPECT_FALSE(base_.SeekFound());
  base_.SeekPrior();
  ASSERT_TRUE(base_.SeekFound());
  EXPECT_EQ(base_.GetMsgNumber(), 3);
  // From 3 the walk passes the deleted 2 and 1 and stops at 0, below the base's first number,
  // which SeekFound reports as not found.
  base_.SeekPrior();
  EXPECT_FALSE(base_.SeekFound());

  base_.SeekFirst(3);
  base_.ReadHeader();
  ASSERT_EQ(base_.DeleteMessage(), 0);
  base_.SeekFirst(1);
  EXPECT_FALSE(base_.SeekFound());
  EXPECT_EQ(base_.GetHighActiveNumber(), 0);
  EXPECT_EQ(U32At(Read(".jhr"), kBaseActiveMsgsOffset), 0u);
  // Four stored and four deleted.
  EXPECT_EQ(U32At(Read(".jhr"), kBaseModCounterOffset), 8u);
  // Deleted messages keep their index slots, filled with FFh. A message's number follows from its
  // slot's place in the index, so taking a slot out would renumber the messages after it.
  EXPECT_EQ(Read(".jdx"), std::string(4 * kIndexRecordSize, '\xFF'));
}

// The second call succeeds but must leave ".jhr" identical byte for byte, so the active count and
// the modification counter in the base header do not move twice for one message.
TEST_F(JamReaderTest, DeletingTwiceChangesNothing) {
  ASSERT_EQ(Store("A", "Bob", "x\r"), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  ASSERT_EQ(base_.DeleteMessage(), 0);
  std::string jhr = Read(".jhr");
  EXPECT_EQ(base_.DeleteMessage(), 0);
  EXPECT_EQ(Read(".jhr"), jhr);
  EXPECT_EQ(U32At(jhr, kBaseHeaderSize + kMsgAttributeOffset) & kAttrDeleted, kAttrDeleted);
}

// The received flag lies in the fixed header and the names and subject in the subfields behind it,
// so a rewrite that lost or shifted those bytes would show up here as a wrong sender or subject.
TEST_F(JamReaderTest, RewriteHeaderKeepsTheSubfields) {
  ASSERT_EQ(Store("Ann", "Bob", "x\r"), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  base_.SetReceived(true);
  ASSERT_EQ(base_.RewriteHeader(), 0);
  JamMsgBase reader;
  reader.SetAreaPath(AreaText());
  ASSERT_EQ(reader.OpenBase(), 0);
  reader.SeekFirst(1);
  reader.ReadHeader();
  EXPECT_TRUE(reader.IsReceived());
  EXPECT_EQ(reader.GetFromName(), "Ann");
  EXPECT_EQ(reader.GetSubject(), "Subject");
}

TEST_F(JamReaderTest, RewriteAfterStoringNeverOverwritesAnotherMessage) {
  ASSERT_EQ(Store("Ann", "Bob", "x\r"), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  ASSERT_EQ(Store("Cy", "Dee", "y\r"), 0);
  std::string jhr = Read(".jhr");
  // The buffer holds message 2 while the seek stands on message 1.
  base_.SetReceived(true);
  // Going ahead would put message 2's fields into the place of message 1. Both calls refuse with
  // kDamagedBase instead, and the header file stays as it was.
  EXPECT_EQ(base_.RewriteHeader(), kDamagedBase);
  EXPECT_EQ(base_.DeleteMessage(), kDamagedBase);
  EXPECT_EQ(Read(".jhr"), jhr);
  EXPECT_EQ(Senders(base_), (std::vector<std::string>{"Ann", "Cy"}));
}

// The empty name's CRC is FFFFFFFFh, the same value a deleted slot has in ToCRC. The message stays
// visible because IsEmptySlot judges by HdrOffset.
TEST_F(JamReaderTest, MessageWithoutReceiverIsStillRead) {
  ASSERT_EQ(Store("Ann", "", "x\r"), 0);
  EXPECT_EQ(Senders(base_), std::vector<std::string>{"Ann"});
}

TEST_F(JamReaderTest, ControlLinesComeAheadOfTheText) {
  base_.StartNewMessage();
  base_.WriteKludge("\x01MSGID: 2:250/1 1234abcd");
  base_.WriteKludge("\x01PID: Pelk");
  // The literal is split because a hex escape takes in all hex digits that follow it, and the C of
  // CHRS is one.
  base_.WriteKludge("\x01" "CHRS: IBMPC 2");
  base_.WriteLine("Hi");
  ASSERT_EQ(base_.WriteMessage(), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  EXPECT_EQ(ReadAllText(base_), "\x01MSGID: 2:250/1 1234abcd\r\x01PID: Pelk\r\x01" "CHRS: IBMPC 2\rHi\r");
  // Reading starts again at the prelude, here 25 + 11 + 15 = 51 characters, so at position -51.
  // ReadTextLine passes over the three control lines and returns the first plain one.
  base_.StartReadText();
  EXPECT_EQ(base_.ReadTextLine(79), "Hi");
  EXPECT_TRUE(base_.EndOfText());
  EXPECT_EQ(base_.ReadLine(79), "");
}

TEST_F(JamReaderTest, SeenByAndPathLinesFollowTheText) {
  base_.StartNewMessage();
  base_.WriteKludge("\x01MSGID: 2:250/1 1234abcd");
  base_.WriteKludge("\x01PATH: 250/1");
  base_.WriteKludge("\x01PATH: 250/2");
  base_.WriteKludge("\x01PATH: 250/3");
  base_.WriteLine("Hi");
  ASSERT_EQ(base_.WriteMessage(), 0);
  // A tosser stores the seen-by lines in their own subfields: the first two path subfields become
  // seen-by ones, byte by byte.
  std::string headers = Read(".jhr");
  for (std::string line : {"250/1", "250/2"}) {
    // The length 8 is given because the bytes contain NULs, which would otherwise end the string
    // early. The 05 is the data length, the five characters of "250/1". Changing the first byte
    // alters the subfield's kind but no length, so all offsets in the file stay valid.
    std::string path = std::string("\xD2\x07\0\0\x05\0\0\0", 8) + line;
    size_t at = headers.find(path);
    ASSERT_NE(at, std::string::npos);
    headers[at] = '\xD1';
  }
  Write(".jhr", headers);
  base_.SeekFirst(1);
  base_.ReadHeader();
  // The text already ends in CR, so ReadHeader puts no extra one ahead of the SEEN-BY lines.
  EXPECT_EQ(ReadAllText(base_),
            "\x01MSGID: 2:250/1 1234abcd\rHi\rSEEN-BY: 250/1\rSEEN-BY: 250/2\r\x01PATH: 250/3\r");
  base_.StartReadText();
  EXPECT_EQ(base_.ReadTextLine(79), "Hi");
  EXPECT_EQ(base_.ReadTextLine(79), "SEEN-BY: 250/1");
  EXPECT_EQ(base_.ReadTextLine(79), "SEEN-BY: 250/2");
}

TEST_F(JamReaderTest, LongPreludeIsCutAndTheTextFollowsInFull) {
  base_.StartNewMessage();
  std::string seenBy(200, 's');
  for (int i = 0; i < 30; ++i) base_.WriteKludge("\x01Via " + seenBy);
  std::string text(9000, 't');
  base_.WriteText(text);
  ASSERT_EQ(base_.WriteMessage(), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  std::string all = ReadAllText(base_);
  // AddShownLine drops what exceeds kPreludeCapacity, even in the middle of a line, and the text
  // starts right behind the cut. The 2 is for the CR LF that follows the text, which was written
  // without a line end.
  ASSERT_EQ(all.size(), kPreludeCapacity + text.size() + 2);
  EXPECT_EQ(all.substr(0, 7), "\x01Via ss");
  EXPECT_EQ(all.substr(kPreludeCapacity), text + "\r\n");
}

TEST_F(JamReaderTest, ReadLineWrapsAtTheLastSpace) {
  ASSERT_EQ(Store("Ann", "Bob", "one two three\rfour\r"), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  base_.StartReadText();
  // Nine characters would reach "one two t", so the line breaks after the last space and "three"
  // is left for the next call. LastLineWrapped is true until a line ends at its CR.
  EXPECT_EQ(base_.ReadLine(9), "one two ");
  EXPECT_TRUE(base_.LastLineWrapped());
  EXPECT_EQ(base_.ReadLine(9), "three");
  EXPECT_FALSE(base_.LastLineWrapped());
  EXPECT_EQ(base_.ReadLine(9), "four");
  EXPECT_TRUE(base_.EndOfText());
}

TEST_F(JamReaderTest, SearchFindsUnreceivedMessagesToEitherName) {
  struct Msg {
    const char* from;
    const char* to;
    bool received;
  };
  const std::vector<Msg> messages = {
      {"1", "SysOp", false}, {"2", "Someone", false}, {"3", "sysop", true},
      {"4", "Pelk", false},  {"5", "SYSOP", false},
  };
  for (const Msg& m : messages) {
    base_.StartNewMessage();
    base_.SetFromName(m.from);
    base_.SetToName(m.to);
    base_.SetReceived(m.received);
    ASSERT_EQ(base_.WriteMessage(), 0);
  }
  // Both orders must give the same messages, so neither name has priority and letter case does not
  // matter. Message 2 has another addressee and message 3 is already received.
  for (auto [name1, name2] : {std::pair{"sYsOp", "pelk"}, std::pair{"PELK", "SysOp"}}) {
    std::vector<int32_t> found;
    for (base_.SeekFirstTo(name1, name2); base_.SeekToFound(); base_.SeekNextTo()) {
      found.push_back(base_.GetMsgNumber());
    }
    EXPECT_EQ(found, (std::vector<int32_t>{1, 4, 5})) << name1 << " " << name2;
  }
  base_.SeekFirstTo("Nobody", "");
  EXPECT_FALSE(base_.SeekToFound());
}

TEST_F(JamReaderTest, LastReadRecords) {
  EXPECT_EQ(base_.GetLastRead(7), 0);
  base_.SetLastRead(7, 12);
  base_.SetLastRead(9, 3);
  EXPECT_EQ(Read(".jlr").size(), 2 * kLastReadRecordSize);
  EXPECT_EQ(U32At(Read(".jlr"), 0), 7u);   // UserCRC holds the key
  EXPECT_EQ(U32At(Read(".jlr"), 4), 7u);   // UserID
  EXPECT_EQ(U32At(Read(".jlr"), 8), 12u);  // LastReadMsg
  EXPECT_EQ(base_.GetLastRead(7), 12);
  EXPECT_EQ(base_.GetLastRead(9), 3);
  // A key that already has a record is updated in place, so the file keeps its two records.
  base_.SetLastRead(7, 20);
  EXPECT_EQ(Read(".jlr").size(), 2 * kLastReadRecordSize);
  EXPECT_EQ(base_.GetLastRead(7), 20);
}

TEST_F(JamReaderTest, LastReadFindsRecordsBeyondTheFirstBatch) {
  std::string records;
  // The fields are UserCRC, UserID, LastReadMsg and HighReadMsg. The last two differ so that the
  // result shows its source: for key 1234 the answer is 1235, from HighReadMsg.
  for (uint32_t key = 1000; key < 1250; ++key) records += EncodeLastRead({key, key, key, key + 1});
  Write(".jlr", records);
  EXPECT_EQ(base_.GetLastRead(1234), 1235);
  EXPECT_EQ(base_.GetLastRead(5), 0);
}

// CRC-32 of "jan sender" as JAM keeps names: A-Z lowered, started at FFFFFFFFh, not inverted.
constexpr uint32_t kJanSenderCrc = 0x75B6F6AE;

// A record another reader wrote for the user, found by the name's CRC: its own UserID is not ours.
TEST_F(JamReaderTest, WithAUserNameRecordsCarryItsCrcAndAreFoundByIt) {
  fido::ByteWriter w;
  // Two records of four fields each; the second, at byte 16, carries the name's CRC, UserID 4711
  // and message 12 in both read fields.
  for (uint32_t field : {0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u, kJanSenderCrc, 4711u, 12u, 12u}) {
    w.U32(field);
  }
  Write(".jlr", w.Data());
  EXPECT_EQ(base_.GetLastRead(3), 0) << "no name: the key alone";
  base_.SetLastReadUser("Jan SENDER");
  EXPECT_EQ(base_.GetLastRead(3), 12);
  // No record has key 3, so the one found by CRC is taken over: its UserID changes from 4711 to 3
  // and both read fields become 20.
  base_.SetLastRead(3, 20);
  std::string jlr = Read(".jlr");
  ASSERT_EQ(jlr.size(), 2 * kLastReadRecordSize) << "stored in place";
  EXPECT_EQ(U32At(jlr, 16), kJanSenderCrc);
  EXPECT_EQ(U32At(jlr, 20), 3u);
  EXPECT_EQ(U32At(jlr, 24), 20u);
  EXPECT_EQ(U32At(jlr, 28), 20u);

  // A new user's record: the name's CRC and the key, all 32 bits of it (2^31 here).
  base_.SetLastReadUser("Piet");
  base_.SetLastRead(INT32_MIN, 5);
  jlr = Read(".jlr");
  ASSERT_EQ(jlr.size(), 3 * kLastReadRecordSize);
  EXPECT_EQ(U32At(jlr, 32), NameCrc("piet"));
  EXPECT_EQ(U32At(jlr, 36), 0x80000000u);
  // With the name cleared only the key counts, and both records are still found because storing
  // wrote the key into UserID.
  base_.SetLastReadUser("");
  EXPECT_EQ(base_.GetLastRead(INT32_MIN), 5);
  EXPECT_EQ(base_.GetLastRead(3), 20);
}

// SetLastRead returns nothing, so the failure shows in LastStatus. The missing file is not created
// by the store, and a later lookup answers 0 as for an unknown user.
TEST_F(JamReaderTest, MissingLastReadFileStoresNothing) {
  std::filesystem::remove(dir_ / "MAIL/base.jlr");
  base_.SetLastRead(7, 12);
  EXPECT_NE(base_.LastStatus().Code(), 0);
  EXPECT_FALSE(dir_.Has("MAIL/base.jlr"));
  EXPECT_EQ(base_.GetLastRead(7), 0);
}

}  // namespace
}  // namespace msgbase::jam
