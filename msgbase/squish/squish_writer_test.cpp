// Storing, deleting, purging and rewriting, checked byte for byte in the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/squish/squish_hash.h"
#include "msgbase/squish/squish_test_base.h"

namespace msgbase::squish {
namespace {

using SquishWriterTest = SquishBaseTest;

// SquishHash("All"), worked out by hand: ((97 * 16) + 108) * 16 + 108.
constexpr uint32_t kHashOfAll = 26668;

// The expected header starts as 256 zero bytes and gets only the fields named below, so the
// comparison also proves that every other field, such as the counts and the chain ends at 104 to
// 116, is zero in a new base.
TEST_F(SquishWriterTest, ANewBaseIsOneHeaderAndTwoEmptyFiles) {
  SquishMsgBase fresh;
  fresh.SetAreaPath(dir_ / "NEW/Area");
  ASSERT_EQ(fresh.CreateBase(200, 10), 0);
  std::string expected(256, '\0');
  PutU16(expected, 0, 256);
  PutU32(expected, 20, 1);  // next UMSGID
  const std::string name = dir_ / "NEW/Area";
  // The name goes into the header in the case the caller gave, although the files themselves are
  // made in lower case. Replacing as many bytes as the name has keeps the block at 256.
  expected.replace(24, name.size(), name);
  PutU32(expected, 120, 256);  // end of the used file
  PutU32(expected, 124, 200);
  PutU16(expected, 128, 10);
  PutU16(expected, 130, 28);
  EXPECT_EQ(dir_.Read("NEW/area.sqd"), expected);
  EXPECT_TRUE(dir_.Has("NEW/area.sqi"));
  EXPECT_TRUE(dir_.Has("NEW/area.sql"));
  EXPECT_EQ(dir_.Read("NEW/area.sqi"), "");
  EXPECT_EQ(dir_.Read("NEW/area.sql"), "");
  // Creating again leaves the base alone; while open it is refused.
  ASSERT_EQ(fresh.OpenBase(), 0);
  // The stored message makes the data file differ from a new one, so a second creation that wrote
  // anything over it would show in the comparison below.
  ASSERT_EQ(Store(fresh, "All", "x"), 0);
  EXPECT_EQ(fresh.CreateBase(200, 10), kBaseIsOpen);
  fresh.CloseBase();
  const std::string stored = dir_.Read("NEW/area.sqd");
  // Creating over an existing base reports success, but the limits 5 and 5 are not taken over: the
  // header still holds 200 and 10.
  EXPECT_EQ(fresh.CreateBase(5, 5), 0);
  EXPECT_EQ(dir_.Read("NEW/area.sqd"), stored);
}

// Checks each part of the data file in file order: base header (256 bytes), frame header (28),
// fixed message header (238), text. No kludge is written, so the control length is 0 and the text
// follows the message header directly.
TEST_F(SquishWriterTest, TheFirstMessageFollowsTheHeader) {
  base_.StartNewMessage();
  base_.SetFromName("Jan Sender");
  base_.SetToName("All");
  base_.SetSubject("Hi");
  base_.SetOrigAddr({2, 280, 1, 5});
  base_.SetDestAddr({1, 105, 6, 0});
  base_.SetDate("03-15-94");
  base_.SetTime("09:05");
  base_.SetPrivate(true);
  base_.SetLocal(true);
  base_.SetReplyTo(7);
  base_.SetFirstReply(9);
  base_.WriteLine("Hello");
  ASSERT_EQ(base_.WriteMessage(), 0);
  EXPECT_EQ(base_.GetMsgNumber(), 1);
  base_.CloseBase();

  const std::string sqd = Read(".sqd");
  constexpr uint32_t kLength = 238 + 7;  // "Hello", CR and NUL
  ASSERT_EQ(sqd.size(), 256 + 28 + kLength);
  EXPECT_EQ(U32At(sqd, 4), 1u);   // messages
  EXPECT_EQ(U32At(sqd, 8), 1u);   // highest message
  EXPECT_EQ(U32At(sqd, 20), 2u);  // next UMSGID
  // The only message is both the first and the last of the message chain; the two zeros after it
  // say that the free chain is empty.
  EXPECT_EQ(U32At(sqd, 104), 256u);
  EXPECT_EQ(U32At(sqd, 108), 256u);
  EXPECT_EQ(U32At(sqd, 112), 0u);
  EXPECT_EQ(U32At(sqd, 116), 0u);
  EXPECT_EQ(U32At(sqd, 120), 256 + 28 + kLength);

  std::string frame;
  fido::ByteWriter w;
  // Six 32-bit and two 16-bit numbers make up the 28 bytes of a frame header.
  w.U32(0xAFAE4453);
  w.U32(0);        // next
  w.U32(0);        // previous
  w.U32(kLength);  // frame length
  w.U32(kLength);  // message length
  w.U32(0);        // control information
  w.U16(0);        // message frame
  w.U16(0);
  EXPECT_EQ(sqd.substr(256, 28), w.Data());

  const std::string xmsg = sqd.substr(256 + 28, 238);
  EXPECT_EQ(U32At(xmsg, 0), 0x101u);  // private, local
  // The lengths given to the string constructor matter here and below: without them a literal
  // would end at its first NUL, and the terminator or the high bytes of the address numbers would
  // not be compared.
  EXPECT_EQ(xmsg.substr(4, 11), std::string("Jan Sender\0", 11));
  EXPECT_EQ(xmsg.substr(40, 4), std::string("All\0", 4));
  EXPECT_EQ(xmsg.substr(76, 3), std::string("Hi\0", 3));
  // An address is four little-endian 16-bit numbers: 2, 280 (0x0118, stored as 18 01), 1 and 5.
  EXPECT_EQ(xmsg.substr(148, 8), std::string("\x02\0\x18\x01\x01\0\x05\0", 8));
  EXPECT_EQ(xmsg.substr(156, 8), std::string("\x01\0\x69\0\x06\0\0\0", 8));
  // Written 15 March 1994 09:05:00, date word first; arrived on the clock, 2026-03-15 09:05:08.
  EXPECT_EQ(U16At(xmsg, 164), (14 << 9) | (3 << 5) | 15);
  EXPECT_EQ(U16At(xmsg, 166), (9 << 11) | (5 << 5));
  // Years count from 1980, so 2026 gives 46; seconds are kept in steps of two, so the clock's 8
  // seconds are stored as 4.
  EXPECT_EQ(U16At(xmsg, 168), (46 << 9) | (3 << 5) | 15);
  EXPECT_EQ(U16At(xmsg, 170), (9 << 11) | (5 << 5) | 4);
  EXPECT_EQ(U16At(xmsg, 172), 0);
  EXPECT_EQ(U32At(xmsg, 174), 7u);
  EXPECT_EQ(U32At(xmsg, 178), 9u);
  EXPECT_EQ(xmsg.substr(182, 32), std::string(32, '\0'));
  EXPECT_EQ(U32At(xmsg, 214), 0u);
  // The text has 19 characters and a NUL fills the twentieth byte, the last of the 238-byte
  // message header.
  EXPECT_EQ(xmsg.substr(218, 20), std::string("15 Mar 94  09:05:00\0", 20));
  EXPECT_EQ(sqd.substr(256 + 28 + 238), std::string("Hello\r\0", 7));

  fido::ByteWriter index;
  index.U32(256);
  index.U32(1);
  index.U32(kHashOfAll);
  EXPECT_EQ(Read(".sqi"), index.Data());
}

// The time text carries no seconds: WriteMessage adds them to the stored string, and reading the
// message back gives the hours and minutes alone.
TEST_F(SquishWriterTest, TheDateStringComesFromTheDateAndTimeTexts) {
  const struct {
    const char* date;
    const char* time;
    const char* dateString;
    const char* readTime;
  } cases[] = {
      {"03-15-94", "09:05", "15 Mar 94  09:05:00", "09:05"},
      {"12-01-26", "23:59", "01 Dec 26  23:59:00", "23:59"},
      {"01-31-80", "00:00", "31 Jan 80  00:00:00", "00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    base_.StartNewMessage();
    base_.SetDate(c.date);
    base_.SetTime(c.time);
    ASSERT_EQ(base_.WriteMessage(), 0);
    const std::string sqd = Read(".sqd");
    // Each round appends another message to the same base, so its frame is found through the
    // header's last-frame field at 108, not at a fixed offset.
    const uint32_t frame = U32At(sqd, 108);
    EXPECT_EQ(sqd.substr(frame + 28 + 218, 20), std::string(c.dateString) + '\0');
    base_.SeekFirst(base_.GetMsgNumber());
    base_.ReadHeader();
    EXPECT_EQ(base_.GetDate(), c.date);
    EXPECT_EQ(base_.GetTime(), c.readTime);
  }
}

// The frame freed here is 250 bytes long. A message of 250 must go to the end of the file and one
// of 245 into the free frame, which pins the reuse rule at its boundary.
TEST_F(SquishWriterTest, AFreedFrameIsReusedOnlyByAShorterMessage) {
  ASSERT_EQ(Store("All", "0123456789\r"), 0);  // frame length 238 + 12
  base_.SeekFirst(1);
  base_.ReadHeader();
  ASSERT_EQ(base_.DeleteMessage(), 0);
  std::string sqd = Read(".sqd");
  EXPECT_EQ(U32At(sqd, 4), 0u);
  EXPECT_EQ(U32At(sqd, 104), 0u);  // no message frames
  EXPECT_EQ(U32At(sqd, 108), 0u);
  EXPECT_EQ(U32At(sqd, 112), 256u);  // the only free frame
  EXPECT_EQ(U32At(sqd, 116), 256u);
  EXPECT_EQ(U16At(sqd, 256 + 24), 1);  // free frame
  EXPECT_EQ(U32At(sqd, 256 + 4), 0u);
  EXPECT_EQ(U32At(sqd, 256 + 8), 0u);
  EXPECT_EQ(Read(".sqi"), "");
  // Freeing a frame does not shrink the file: the end stays at 256 + 28 + 250 = 534, where the
  // next appended frame begins.
  const uint32_t end = U32At(sqd, 120);

  // Exactly as long: appended at the end, the free frame stays.
  ASSERT_EQ(Store("All", "abcdefghij\r"), 0);
  EXPECT_EQ(FrameOffset(1), end);
  sqd = Read(".sqd");
  EXPECT_EQ(U32At(sqd, 112), 256u);
  EXPECT_EQ(U32At(sqd, 120), end + 28 + 250);

  // Shorter: placed in the free frame, which keeps its length.
  ASSERT_EQ(Store("All", "short\r"), 0);
  EXPECT_EQ(FrameOffset(2), 256u);
  sqd = Read(".sqd");
  EXPECT_EQ(U32At(sqd, 112), 0u);
  EXPECT_EQ(U32At(sqd, 116), 0u);
  EXPECT_EQ(U32At(sqd, 120), end + 28 + 250);
  // The frame length stays 250 while the message length is 238 + 7 = 245. Keeping the larger
  // figure preserves the frame's whole room for when it is freed again.
  EXPECT_EQ(U32At(sqd, 256 + 12), 250u);      // frame length
  EXPECT_EQ(U32At(sqd, 256 + 16), 238u + 7);  // message length
  EXPECT_EQ(U16At(sqd, 256 + 24), 0);
  // The message chain runs from the appended frame to the reused one.
  EXPECT_EQ(U32At(sqd, 104), end);
  EXPECT_EQ(U32At(sqd, 108), 256u);
  EXPECT_EQ(U32At(sqd, end + 4), 256u);
  EXPECT_EQ(U32At(sqd, 256 + 8), end);

  // Message numbers are UMSGIDs, not positions: the deleted message had 1 and the appended one 2,
  // so the second index record carries 3.
  base_.SeekFirst(3);
  base_.ReadHeader();
  EXPECT_EQ(base_.GetMsgNumber(), 3);
  EXPECT_EQ(ReadAllText(base_), "short\r");
}

TEST_F(SquishWriterTest, AFullBaseLosesItsOldestUnprotectedMessage) {
  const struct {
    uint32_t protectedCount;
    std::vector<std::string> kept;
  } cases[] = {
      {0, {"2", "3"}},
      {1, {"1", "3"}},
      {2, {"1", "2", "3"}},  // all the maximum allows is protected: nothing is purged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protectedCount);
    dos::TestDir dir;
    SquishMsgBase base;
    base.SetAreaPath(dir / "full");
    ASSERT_EQ(base.CreateBase(2, 0), 0);
    std::string sqd = dir.Read("full.sqd");
    // CreateBase takes no protected count, so it is patched into the header at offset 12 before
    // OpenBase reads it.
    PutU32(sqd, 12, c.protectedCount);
    dir.Write("full.sqd", sqd);
    ASSERT_EQ(base.OpenBase(), 0);
    // With a maximum of 2 and one protected message, the third store makes the count 3 and the
    // purge deletes the record at index 1, message "2", leaving "1" and "3".
    for (const char* from : {"1", "2", "3"}) ASSERT_EQ(Store(base, "All", "text\r", from), 0);
    // The purge moves the new record down to the second place, but its number stays 3.
    EXPECT_EQ(base.GetMsgNumber(), 3);
    EXPECT_EQ(Senders(base), c.kept);
    EXPECT_EQ(base.GetMsgCount(), static_cast<int32_t>(c.kept.size()));
    EXPECT_EQ(base.GetHighMsgNumber(), 3);
    base.CloseBase();
  }
}

// Deleting B, the second record, moves C into its place. RemoveMessageAt therefore steps the
// current position back by one, so that SeekNext lands on C; without that step the walk would skip
// C and leave it in the base.
TEST_F(SquishWriterTest, DeletingDuringAWalkGoesOnWithTheNextMessage) {
  for (const char* from : {"A", "B", "C", "D", "E"}) ASSERT_EQ(Store("All", "x\r", from), 0);
  for (base_.SeekFirst(1); base_.SeekFound(); base_.SeekNext()) {
    base_.ReadHeader();
    if (base_.GetFromName() == "B" || base_.GetFromName() == "C") {
      ASSERT_EQ(base_.DeleteMessage(), 0);
      EXPECT_TRUE(base_.IsDeleted());
      // The UMSGID is no longer in the index, so the second call removes nothing and does not step
      // the position back again.
      EXPECT_EQ(base_.DeleteMessage(), 0);  // once gone, nothing more happens
    }
  }
  EXPECT_EQ(Senders(base_), (std::vector<std::string>{"A", "D", "E"}));
  // Reopening shows that the deletions reached the files and were not just dropped from this
  // object's memory.
  base_.CloseBase();
  ASSERT_EQ(base_.OpenBase(), 0);
  EXPECT_EQ(Senders(base_), (std::vector<std::string>{"A", "D", "E"}));
  EXPECT_EQ(base_.GetMsgCount(), 3);
}

// A received message keeps its addressee's hash with bit 31 set, as the readers in use write it
// (they take a clear bit for unread mail); no search hash has the bit, so searches pass it by.
TEST_F(SquishWriterTest, AReceivedMessageRewrittenLeavesTheSearch) {
  ASSERT_EQ(Store("Someone", "x\r"), 0);
  ASSERT_EQ(Store("Sysop", "for the sysop\r"), 0);
  // Capitals find "Sysop" because the search compares names in upper case and the hash ignores
  // case. The earlier message to someone else makes sure that records with another hash are passed
  // over.
  base_.SeekFirstTo("SYSOP", "nobody");
  ASSERT_TRUE(base_.SeekToFound());
  EXPECT_EQ(base_.GetMsgNumber(), 2);
  EXPECT_EQ(U32At(Read(".sqi"), 12 + 8), SquishHash("Sysop"));

  // No ReadHeader is needed: the search has already loaded the header of its hit, and that is the
  // message RewriteHeader writes back.
  base_.SetReceived(true);
  ASSERT_EQ(base_.RewriteHeader(), 0);
  EXPECT_EQ(U32At(Read(".sqi"), 12 + 8), SquishHash("Sysop") | 0x80000000u);
  base_.SeekFirstTo("Sysop", "Sysop");
  EXPECT_FALSE(base_.SeekToFound());

  base_.SeekFirst(2);
  base_.ReadHeader();
  EXPECT_TRUE(base_.IsReceived());
  EXPECT_EQ(ReadAllText(base_), "for the sysop\r");
  // The rewrite computes the hash anew from the message header, so clearing the received flag also
  // clears bit 31 and the search finds the message again.
  base_.SetReceived(false);
  ASSERT_EQ(base_.RewriteHeader(), 0);
  EXPECT_EQ(U32At(Read(".sqi"), 12 + 8), SquishHash("Sysop"));
  base_.SeekFirstTo("Sysop", "Sysop");
  EXPECT_TRUE(base_.SeekToFound());
}

// Storing and rewriting take the index hash from the same function, so a message that is received
// from the start needs no later rewrite to stay out of the searches.
TEST_F(SquishWriterTest, AMessageStoredReceivedHasBit31OfItsHashSet) {
  base_.StartNewMessage();
  base_.SetToName("Sysop");
  base_.SetReceived(true);
  ASSERT_EQ(base_.WriteMessage(), 0);
  EXPECT_EQ(U32At(Read(".sqi"), 8), SquishHash("Sysop") | 0x80000000u);
  base_.SeekFirstTo("Sysop", "Sysop");
  EXPECT_FALSE(base_.SeekToFound());
}

// An index as another program writes it for a received message (hash bit 31 set, the header's
// received bit): the search passes it by and the message reads as received.
TEST_F(SquishWriterTest, AReceivedMessageOfAnotherProgramIsNoSearchHit) {
  ASSERT_EQ(Store("Sysop", "read already\r"), 0);
  Patch32(".sqi", 8, SquishHash("Sysop") | 0x80000000u);
  const uint32_t frame = FrameOffset(1);
  // The attributes are the first number of the message header, right after the 28-byte frame
  // header; the other bits are kept.
  Patch32(".sqd", frame + 28, U32At(Read(".sqd"), frame + 28) | kAttrReceived);
  ASSERT_EQ(base_.CloseBase(), 0);
  ASSERT_EQ(base_.OpenBase(), 0);
  base_.SeekFirstTo("Sysop", "Sysop");
  EXPECT_FALSE(base_.SeekToFound());
  base_.SeekFirst(1);
  base_.ReadHeader();
  EXPECT_TRUE(base_.IsReceived());
  EXPECT_EQ(ReadAllText(base_), "read already\r");
}

TEST_F(SquishWriterTest, ARewriteNeverLandsOnAFrameAnotherProgramReused) {
  ASSERT_EQ(Store("All", "a long first message\r", "First"), 0);
  // This object now remembers frame 256 and UMSGID 1 as its current message, and keeps them while
  // the other object changes the base.
  base_.SeekFirst(1);
  base_.ReadHeader();

  SquishMsgBase other;
  other.SetAreaPath(AreaText());
  ASSERT_EQ(other.OpenBase(), 0);
  other.SeekFirst(1);
  other.ReadHeader();
  ASSERT_EQ(other.DeleteMessage(), 0);
  ASSERT_EQ(Store(other, "All", "short\r", "Second"), 0);
  // A precondition of the test: the new message needs 245 bytes and the freed frame has 260, so it
  // must have landed there.
  ASSERT_EQ(SquishProbe::GetIndexOfs(other), 256);  // the first message's frame, reused

  base_.SetReceived(true);
  // The record at offset 256 now has UMSGID 2, so the pair of offset and number no longer matches.
  // The offset alone would, and the rewrite would mark the wrong message as received.
  EXPECT_EQ(base_.RewriteHeader(), kMessageGone);
  EXPECT_EQ(Senders(other), std::vector<std::string>{"Second"});
  other.SeekFirst(1);
  other.ReadHeader();
  EXPECT_FALSE(other.IsReceived());
}

TEST_F(SquishWriterTest, TwoObjectsTakingTurnsSeeEachOthersMessages) {
  SquishMsgBase other;
  other.SetAreaPath(AreaText());
  ASSERT_EQ(other.OpenBase(), 0);
  ASSERT_EQ(Store("All", "1\r", "A1"), 0);
  ASSERT_EQ(Store(other, "All", "2\r", "B1"), 0);
  ASSERT_EQ(Store("All", "3\r", "A2"), 0);
  // A rewrite by the other object changes no base header field, so this object keeps its index
  // across its next lock; the deletion that moves the records must still not put the old hash
  // back.
  base_.SeekFirstTo("All", "All");
  other.SeekFirst(2);
  other.ReadHeader();
  other.SetReceived(true);
  ASSERT_EQ(other.RewriteHeader(), 0);
  // Under this outer lock the store and the deletion nest, and the index is not written after each
  // of them. The index kept from before still has the old hash of B1, so DeleteByUmsgid must write
  // its own changes and read the index again before it moves records down.
  ASSERT_TRUE(base_.LockBase());
  ASSERT_EQ(Store("All", "4\r", "A3"), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  ASSERT_EQ(base_.DeleteMessage(), 0);
  ASSERT_TRUE(base_.UnlockBase());
  const std::string sqi = Read(".sqi");
  ASSERT_EQ(sqi.size(), 3 * kIndexRecordSize);
  // Deleting A1 moves each record down by one 12-byte place, leaving UMSGIDs 2, 3 and 4; the next
  // number stays 5.
  EXPECT_EQ(U32At(sqi, 4), 2u);
  EXPECT_EQ(U32At(sqi, 8), kHashOfAll | 0x80000000u);  // B1, received
  EXPECT_EQ(U32At(sqi, 12 + 4), 3u);
  EXPECT_EQ(U32At(sqi, 24 + 4), 4u);
  EXPECT_EQ(Senders(other), (std::vector<std::string>{"B1", "A2", "A3"}));
  EXPECT_EQ(U32At(Read(".sqd"), 20), 5u);
}

TEST_F(SquishWriterTest, TheIndexHasNoFixedCapacity) {
  constexpr int kMessages = 6000;
  for (int i = 1; i <= kMessages; ++i) {
    ASSERT_EQ(Store("All", "text " + std::to_string(i) + "\r", std::to_string(i)), 0) << i;
  }
  // Reopening makes the walk below run on the index read from the file, 6000 * 12 = 72000 bytes.
  base_.CloseBase();
  ASSERT_EQ(base_.OpenBase(), 0);
  EXPECT_EQ(base_.GetMsgCount(), kMessages);
  EXPECT_EQ(Read(".sqi").size(), kMessages * kIndexRecordSize);
  int expected = 1;
  for (base_.SeekFirst(1); base_.SeekFound(); base_.SeekNext(), ++expected) {
    ASSERT_EQ(base_.GetMsgNumber(), expected);
  }
  // The counter goes up once after each message visited, so it ends one past the last; a lower
  // value would mean that the walk stopped early.
  EXPECT_EQ(expected, kMessages + 1);
  base_.SeekFirst(kMessages);
  base_.ReadHeader();
  EXPECT_EQ(ReadAllText(base_), "text 6000\r");
}

TEST_F(SquishWriterTest, ATextLongerThanTheFirstBufferIsStoredWhole) {
  const std::string text(kTextBufferSize + 6005, 'x');
  base_.StartNewMessage();
  base_.WriteText(text);
  ASSERT_EQ(base_.WriteMessage(), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  EXPECT_EQ(ReadAllText(base_), text);
  // The extra byte is the NUL stored after the text. It counts in the message length but is not
  // part of the text read back.
  EXPECT_EQ(U32At(Read(".sqd"), 256 + 16), kXmsgSize + text.size() + 1);
}

}  // namespace
}  // namespace msgbase::squish
