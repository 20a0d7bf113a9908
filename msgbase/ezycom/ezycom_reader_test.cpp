// Reading an Ezycom area: the walk, deleted records, the text limits, damaged areas, the search and
// the last-read words.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "msgbase/ezycom/ezycom_test_base.h"

namespace msgbase::ezycom {
namespace {

using EzyReaderTest = EzyBaseTest;

// The seeks pass over deleted records, so the result is the numbers of the live messages in
// ascending order; an empty area gives an empty vector.
std::vector<int32_t> Walk(EzyMsgBase& base) {
  std::vector<int32_t> numbers;
  for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) numbers.push_back(base.GetMsgNumber());
  return numbers;
}

TEST_F(EzyReaderTest, TheHeaderReadsBack) {
  // The kind comes before SetExportPending because it decides which attribute bit stands for a
  // pending export.
  base_.SetAreaKind(kEchoArea);
  base_.StartNewMessage();
  base_.SetFromName("Jan");
  base_.SetToName("Piet");
  base_.SetSubject("About it");
  base_.SetDate("12-31-79");
  base_.SetTime("23:59");
  base_.SetExportPending(true);
  base_.WriteLine("text");
  ASSERT_EQ(base_.WriteMessage(), 0);
  base_.StartNewMessage();  // the next message must not change what is read
  base_.SeekFirst(1);
  base_.ReadHeader();
  EXPECT_EQ(base_.GetFromName(), "Jan");
  EXPECT_EQ(base_.GetToName(), "Piet");
  EXPECT_EQ(base_.GetSubject(), "About it");
  EXPECT_EQ(base_.GetDate(), "12-31-79");
  EXPECT_EQ(base_.GetTime(), "23:59");
  EXPECT_TRUE(base_.IsExportPending());
  // The loaded record stays the same; only the kind by which its export bit is looked up changes,
  // so the bit set for echomail no longer counts.
  base_.SetAreaKind(kNetmailArea);
  EXPECT_FALSE(base_.IsExportPending()) << "the netmail bit is another";
}

// The fixture's fixed clock makes the two expected texts exact. No text is written, so this also
// stores a message that consists of just the closing CR and NUL.
TEST_F(EzyReaderTest, StartNewMessageTakesTheClockForDateAndTime) {
  base_.StartNewMessage();
  ASSERT_EQ(base_.WriteMessage(), 0);
  base_.SeekFirst(1);
  base_.ReadHeader();
  EXPECT_EQ(base_.GetDate(), "03-15-26");
  EXPECT_EQ(base_.GetTime(), "09:05");
}

// Deleting sets one bit and moves nothing, so the later messages keep their numbers and the stored
// count is not lowered.
TEST_F(EzyReaderTest, ADeletedMessageKeepsItsRecord) {
  for (const char* to : {"One", "Two", "Three"}) ASSERT_EQ(Store(to, "text"), 0);
  const std::string before = Headers();
  const std::string counts = Read("msgcount.bbs");
  base_.SeekFirst(2);
  base_.ReadHeader();
  EXPECT_EQ(base_.DeleteMessage(), 0);
  EXPECT_TRUE(base_.IsDeleted());
  std::string expected = before;
  // Records are numbered from 1, so message 2 starts one record size into the file.
  expected[kHeaderRecordSize + kMsgAttrOffset] |= kAttrDeleted;
  EXPECT_EQ(Headers(), expected) << "only the mark changes";
  EXPECT_EQ(Read("msgcount.bbs"), counts);
  // The high number counts records, deleted ones included, while GetMsgCount counts the live ones:
  // three records with number 2 marked give 3 and 2.
  EXPECT_EQ(base_.GetHighMsgNumber(), 3);
  EXPECT_EQ(base_.GetMsgCount(), 2);
  EXPECT_EQ(Walk(base_), (std::vector<int32_t>{1, 3}));
  // Deleting the last one: the walk back from the end finds the first.
  base_.SeekFirst(3);
  base_.ReadHeader();
  EXPECT_EQ(base_.DeleteMessage(), 0);
  // Records 2 and 3 are both marked now, so the highest live number drops to 1 although the file
  // still holds three records.
  EXPECT_EQ(base_.GetHighActiveNumber(), 1);
  // Position 4 lies behind the three records; DeleteMessage fails when it reads the record and
  // changes nothing.
  base_.SetMsgPos(4);
  EXPECT_EQ(base_.DeleteMessage(), kNoCurrentMessage);
}

// DeleteMessage reads the record at the current position again before it sets the mark. Rewriting
// the header held in memory instead would put message 2's fields into record 1.
TEST_F(EzyReaderTest, DeletingMarksTheCurrentRecordWhateverWasLoaded) {
  ASSERT_EQ(Store("One", "1"), 0);
  ASSERT_EQ(Store("Two", "2"), 0);
  const std::string second = Record(2);
  base_.SeekFirst(2);
  base_.ReadHeader();
  base_.SeekFirst(1);  // no ReadHeader: the loaded header is message 2's
  EXPECT_EQ(base_.DeleteMessage(), 0);
  EXPECT_EQ(Record(2), second);
  // The record that was read for the deletion also replaces the loaded header, so the getters now
  // describe message 1 and no longer message 2.
  EXPECT_EQ(base_.GetToName(), "One");
  EXPECT_TRUE(base_.IsDeleted());
}

TEST_F(EzyReaderTest, ATextIsReadToItsLimit) {
  ASSERT_EQ(Store("All", "x"), 0);
  // A text longer than this backend writes, as another program may leave it.
  Write("area1/msgt012.bbs", std::string(20000, 'y'));
  std::string headers = Headers();
  // The stored header still gives 3 bytes (x, CR, NUL). Raising it to 20000 makes header and file
  // agree, so that nothing but the reader's own limit can shorten the result.
  PutU32(headers, kTextLengthOffset, 20000);
  Write("area1/msgh012.bbs", headers);
  EXPECT_EQ(ReadAllText(base_, 1), std::string(16000, 'y'));
  // Positions count from 0, so 15999 is the last of the 16000 readable characters; the read after
  // it gives NUL and ends the text, although the file goes on.
  base_.SetTextPos(15999);
  EXPECT_EQ(base_.ReadChar(), 'y');
  EXPECT_EQ(base_.ReadChar(), '\0');
  EXPECT_TRUE(base_.EndOfText());
}

TEST_F(EzyReaderTest, ANulEndsTheText) {
  // The explicit length of 12 keeps the NUL inside the string; a plain literal would end at it.
  // The file then holds 14 bytes with the closing CR and NUL, and reading stops at the first NUL.
  ASSERT_EQ(Store("All", std::string("before\0after", 12)), 0);
  EXPECT_EQ(ReadAllText(base_, 1), "before");
}

TEST_F(EzyReaderTest, DamagedTextPointersReadNothingOutsideTheFile) {
  ASSERT_EQ(Store("All", "0123456789"), 0);  // 12 bytes with CR and NUL
  // Both fields are taken as signed 32-bit values, so 0xFFFFFFF0 is offset -16. An offset equal to
  // the file size of 12 is an empty text and no error; 13 is an error. A length that reaches too
  // far is held to the file: from offset 5 the bytes 5 to 11 remain, and the NUL at 11 ends them
  // as "56789" and CR.
  const struct {
    const char* name;
    uint32_t offset;
    uint32_t length;
    std::string text;
    uint16_t status;
  } cases[] = {
      {"offset beyond the file", 13, 5, "", kTextBeyondFile},
      {"negative offset", 0xFFFFFFF0u, 5, "", kTextBeyondFile},
      {"offset at the end", 12, 5, "", 0},
      {"length beyond the file", 5, 1000, "56789\r", 0},
      {"negative length", 0, 0x80000000u, "", 0},
  };
  // Each case patches a copy of the intact header, so that no damage carries over from one case to
  // the next.
  const std::string good = Headers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string headers = good;
    PutU32(headers, kTextOffsetOffset, c.offset);
    PutU32(headers, kTextLengthOffset, c.length);
    Write("area1/msgh012.bbs", headers);
    EXPECT_EQ(ReadAllText(base_, 1), c.text);
    EXPECT_EQ(base_.LastStatus().Code(), c.status);
    EXPECT_TRUE(base_.EndOfText());
  }
}

TEST_F(EzyReaderTest, ReadingPositionsOutsideTheTextEndIt) {
  ASSERT_EQ(Store("All", "abc"), 0);
  // The stored text is "abc", CR and NUL, 5 bytes at positions 0 to 4. The cases are therefore one
  // before the start, the first one past the end, and one far beyond it.
  for (int32_t position : {-1, 5, 100000}) {
    SCOPED_TRACE(position);
    ReadAllText(base_, 1);
    base_.StartReadText();
    base_.SetTextPos(position);
    EXPECT_EQ(base_.ReadChar(), '\0');
    EXPECT_TRUE(base_.EndOfText());
  }
}

TEST_F(EzyReaderTest, ATornLastRecordIsNoMessageAndIsOverwritten) {
  ASSERT_EQ(Store("All", "one"), 0);
  // These 100 bytes are less than a header record, as a write that broke off would leave them. The
  // number of messages is the file size divided by the record size, rounded down, so it stays 1.
  Write("area1/msgh012.bbs", Headers() + std::string(100, '\x7F'));
  EXPECT_EQ(base_.GetHighMsgNumber(), 1);
  EXPECT_EQ(Walk(base_), (std::vector<int32_t>{1}));
  base_.SetMsgPos(2);
  EXPECT_FALSE(base_.SeekFound());
  // The writer places the new record behind the last whole one, at one record size, and so covers
  // the torn bytes. Appending at the end of the file would shift this record and all later ones
  // off their places.
  ASSERT_EQ(Store("Bob", "two"), 0);
  EXPECT_EQ(base_.GetMsgNumber(), 2);
  EXPECT_EQ(Headers().size(), 2 * kHeaderRecordSize);
  EXPECT_EQ(ReadAllText(base_, 2), "two\r");
}

// The extreme positions check that stepping by one does not overflow a 32-bit number: next from
// INT32_MAX finds nothing, while prior from there and next from INT32_MIN both reach the only
// message.
TEST_F(EzyReaderTest, SeeksFromPositionsFarOutsideTheArea) {
  ASSERT_EQ(Store("All", "one"), 0);
  const struct {
    int32_t position;
    bool forward;
    bool found;
  } cases[] = {
      {INT32_MAX, true, false},
      {INT32_MAX, false, true},
      {INT32_MIN, true, true},
      {INT32_MIN, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + (c.forward ? " next" : " prior"));
    base_.SetMsgPos(c.position);
    // Setting a position that has no message must itself leave nothing found, or the check after
    // the seek could pass on an old result.
    EXPECT_FALSE(base_.SeekFound());
    if (c.forward) {
      base_.SeekNext();
    } else {
      base_.SeekPrior();
    }
    EXPECT_EQ(base_.SeekFound(), c.found);
    if (c.found) {
      EXPECT_EQ(base_.GetMsgNumber(), 1);
    }
  }
  base_.SetMsgPos(INT32_MAX);
  // SeekNextTo raises a negative position to 0 but leaves a large one alone, so the search starts
  // behind the last message and ends without a match.
  base_.SeekNextTo();
  EXPECT_FALSE(base_.SeekToFound());
}

TEST_F(EzyReaderTest, SeeksOnAnEmptyOrClosedArea) {
  base_.SeekFirst(1);
  EXPECT_FALSE(base_.SeekFound());
  base_.SeekPrior();
  EXPECT_FALSE(base_.SeekFound());
  base_.CloseBase();
  EXPECT_EQ(base_.GetHighMsgNumber(), 0);
  EXPECT_EQ(base_.GetMsgCount(), 0);
  // WriteMessage checks that the header file is open before anything else, so a closed area gives
  // this code and no file is touched.
  EXPECT_EQ(Store("All", "closed"), dos::kFileNotOpen);
}

// Both the names searched for and the stored names are put in upper case before they are compared.
// Message 2 is left out as received, 4 as deleted and 5 for its name, which leaves 1, 3 and 6.
TEST_F(EzyReaderTest, TheSearchPassesOverReceivedAndDeletedMessages) {
  ASSERT_EQ(Store("sysop", "1"), 0);
  base_.StartNewMessage();
  base_.SetToName("Sysop");
  base_.SetReceived(true);
  ASSERT_EQ(base_.WriteMessage(), 0);
  ASSERT_EQ(Store("Jan Link", "3"), 0);
  ASSERT_EQ(Store("SYSOP", "4"), 0);
  ASSERT_EQ(Store("Someone", "5"), 0);
  ASSERT_EQ(Store("Sysop", "6"), 0);
  base_.SeekFirst(4);
  base_.ReadHeader();
  ASSERT_EQ(base_.DeleteMessage(), 0);
  std::vector<int32_t> found;
  // SeekNextTo goes on from the current position, so the loop body must not move it.
  for (base_.SeekFirstTo("SysOp", "jan link"); base_.SeekToFound(); base_.SeekNextTo()) {
    found.push_back(base_.GetMsgNumber());
  }
  EXPECT_EQ(found, (std::vector<int32_t>{1, 3, 6}));
}

// Gives lastcomb.bbs a folder of its own through the EzyLastReadPath global. TearDown resets both
// globals because they outlive the fixture, and a later test in the same process would otherwise
// look in a deleted folder or use a wrong record size.
class EzyLastReadTest : public EzyBaseTest {
 protected:
  void SetUp() override {
    EzyBaseTest::SetUp();
    EzyLastReadPath = dir_.Path() + "/LR";
    dir_.MakeDir("LR");
  }
  void TearDown() override {
    EzyLastReadPath.clear();
    EzyLastReadRecordSize = 0;
    EzyBaseTest::TearDown();
  }
  std::string LastComb() const { return dir_.Read("LR/lastcomb.bbs"); }
};

TEST_F(EzyLastReadTest, WordsHoldTheNumberPlusOneInTheUsersRecord) {
  // With 100 bytes for each user, user 2's record starts at 200. The word of area 12 lies 2 * 12
  // bytes into it, at 224, so the file ends at 226.
  EzyLastReadRecordSize = 100;
  EXPECT_EQ(base_.GetLastRead(2), 0) << "no file yet";
  base_.SetLastRead(2, 41);
  base_.SetLastRead(0, 7);
  const std::string bytes = LastComb();
  ASSERT_EQ(bytes.size(), 2u * 100 + 2 * 12 + 2);
  EXPECT_EQ(U16At(bytes, 2 * 100 + 2 * 12), 42);
  EXPECT_EQ(U16At(bytes, 2 * 12), 8);
  EXPECT_EQ(base_.GetLastRead(2), 41);
  EXPECT_EQ(base_.GetLastRead(0), 7);
  // User 1's word at 124 lies in the gap before user 2's record, which was never written and reads
  // as zero. Storing the number plus one keeps such a word apart from a real entry.
  EXPECT_EQ(base_.GetLastRead(1), 0) << "a zero word: nothing read";
  EXPECT_EQ(base_.GetLastRead(5), 0) << "beyond the file";
}

// Without a folder set, lastcomb.bbs is the message base's; a key with no place in it is a
// failure that names the user and the file.
using EzyLastReadInBaseTest = EzyBaseTest;
TEST_F(EzyLastReadInBaseTest, TheFileLiesInTheMessageBaseFolder) {
  base_.SetLastRead(0, 3);
  EXPECT_TRUE(base_.LastStatus().Ok()) << base_.LastStatus().Message();
  EXPECT_EQ(U16At(Read("lastcomb.bbs"), 2 * 12), 4);
  EXPECT_EQ(base_.GetLastRead(0), 3);
  // Without a record size the place of user 1 cannot be worked out. The second key is shown
  // without its sign, and 2147483648 does not fit a signed 32-bit number, so it has to be widened
  // before it is negated.
  const struct {
    int32_t key;
    const char* message;
  } cases[] = {
      {1, "find the record of user 1 (the record size is not set: only user 0's is known) in "},
      {INT32_MIN, "find the record of user 2147483648 in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    base_.SetLastRead(c.key, 9);
    EXPECT_EQ(base_.LastStatus().Code(), kNoLastReadRecord);
    EXPECT_EQ(base_.LastStatus().Message(),
              c.message + dir_.Path() + "/MSG/lastcomb.bbs: error 5002 (error 5002)");
  }
  // The refused keys wrote nothing: the file still ends right after user 0's word for area 12.
  EXPECT_EQ(Read("lastcomb.bbs").size(), 2u * 12 + 2);
}

TEST_F(EzyLastReadTest, WithoutARecordSizeOnlyTheFirstUserHasWords) {
  base_.SetLastRead(0, 3);
  base_.SetLastRead(1, 9);
  EXPECT_EQ(base_.LastStatus().Code(), kNoLastReadRecord);
  EXPECT_EQ(LastComb().size(), 2u * 12 + 2);
  EXPECT_EQ(base_.GetLastRead(0), 3);
  EXPECT_EQ(base_.GetLastRead(1), 0);
  // A negative key must not land in user 0's word, which keeps its 3.
  base_.SetLastRead(-1, 9);
  EXPECT_EQ(base_.GetLastRead(0), 3);
}

}  // namespace
}  // namespace msgbase::ezycom
