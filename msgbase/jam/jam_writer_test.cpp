// What the writer puts into the four files, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/fault_testing.h"
#include "dos/file.h"
#include "fidoutil/crc32.h"
#include "fidoutil/date_time.h"
#include "msgbase/jam/jam_test_base.h"

namespace msgbase::jam {
namespace {

uint32_t Unix(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t min, uint16_t sec) {
  return static_cast<uint32_t>(fido::DateTimeToUnix({year, month, day, hour, min, sec}));
}

// The name CRC of a text already in lower case: the CRC-32 register before its inversion.
uint32_t LowerNameCrc(const std::string& lower) { return ~fido::Crc32(lower.data(), lower.size()); }

// A subfield is a 16-bit kind, a 16-bit zero, a 32-bit length and the text, so 8 bytes come before
// the text: Sub(3, "Bob") is 11 bytes long.
std::string Sub(uint16_t kind, const std::string& text) {
  fido::ByteWriter w;
  w.U16(kind);
  w.U16(0);
  w.U32(static_cast<uint32_t>(text.size()));
  w.Bytes(text);
  return w.Take();
}

// The two id CRCs default to all ones, which is the name CRC of an empty text and so stands for a
// message without that id.
struct ExpectedHeader {
  uint32_t msgIdCrc = 0xFFFFFFFF;
  uint32_t replyCrc = 0xFFFFFFFF;
  uint32_t replyTo = 0, reply1st = 0, replyNext = 0;
  uint32_t dateWritten = 0, dateProcessed = 0;
  uint32_t number = 0, attribute = 0, offset = 0, txtLen = 0, cost = 0;
  std::string subfields;
};

// The fixed part is written out number by number, apart from EncodeMsgHeader, so a change of the
// stored layout makes the tests fail. It takes 8 bytes up to the second 16-bit field and 17 fields
// of 4 bytes, 76 in all; the subfields follow directly.
std::string HeaderBytes(const ExpectedHeader& e) {
  fido::ByteWriter w;
  w.Bytes(std::string("JAM\0", 4));
  w.U16(1);
  w.U16(0);
  w.U32(static_cast<uint32_t>(e.subfields.size()));
  w.U32(0);
  w.U32(e.msgIdCrc);
  w.U32(e.replyCrc);
  w.U32(e.replyTo);
  w.U32(e.reply1st);
  w.U32(e.replyNext);
  w.U32(e.dateWritten);
  w.U32(0);
  w.U32(e.dateProcessed);
  w.U32(e.number);
  w.U32(e.attribute);
  w.U32(0);
  w.U32(e.offset);
  w.U32(e.txtLen);
  w.U32(0xFFFFFFFF);
  w.U32(e.cost);
  w.Bytes(e.subfields);
  return w.Take();
}

std::string IndexBytes(uint32_t toCrc, uint32_t hdrOffset) {
  fido::ByteWriter w;
  w.U32(toCrc);
  w.U32(hdrOffset);
  return w.Take();
}

class JamWriterTest : public JamBaseTest {
 protected:
  // A base has four files, so a fifth entry in the folder is the spill file.
  size_t FilesInBaseFolder() const {
    size_t n = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir_ / "MAIL")) ++n;
    return n;
  }
};

TEST_F(JamWriterTest, NewBaseHasItsHeaderAndThreeEmptyFiles) {
  fido::ByteWriter w;
  w.Bytes(std::string("JAM\0", 4));
  w.U32(Unix(2026, 3, 15, 9, 5, 8));  // DateCreated
  w.U32(0);                           // ModCounter
  w.U32(0);                           // ActiveMsgs
  w.U32(0xFFFFFFFF);                  // PasswordCRC
  w.U32(1);                           // BaseMsgNum
  // The fields before the fill take 4 + 5 * 4 = 24 bytes, so the header is 1024 bytes long and the
  // first message header starts at offset 1024.
  w.Zeros(1000);
  EXPECT_EQ(Read(".jhr"), w.Data());
  EXPECT_TRUE(dir_.Has("MAIL/base.jdt"));
  EXPECT_TRUE(dir_.Has("MAIL/base.jdx"));
  EXPECT_TRUE(dir_.Has("MAIL/base.jlr"));
  EXPECT_EQ(Read(".jdt") + Read(".jdx") + Read(".jlr"), "");
  EXPECT_TRUE(base_.BaseExists());
  EXPECT_EQ(base_.GetHighMsgNumber(), 0);
}

TEST_F(JamWriterTest, FirstAndSecondMessage) {
  ASSERT_EQ(Store("Ann", "Bob", "Hello\r"), 0);
  EXPECT_EQ(base_.GetMsgNumber(), 1);
  ExpectedHeader first;
  // The written time comes from the "HH:MM" text and so has no seconds, while the processed time
  // is taken straight from the clock and keeps its 8 seconds.
  first.dateWritten = Unix(2026, 3, 15, 9, 5, 0);
  first.dateProcessed = Unix(2026, 3, 15, 9, 5, 8);
  first.number = 1;
  first.attribute = kAttrTypeLocal;
  first.offset = 0;
  first.txtLen = 6;
  // StoreMessage appends receiver, sender and subject in this order, whatever the order of the
  // setter calls.
  first.subfields = Sub(3, "Bob") + Sub(2, "Ann") + Sub(6, "Subject");
  std::string firstBytes = HeaderBytes(first);
  EXPECT_EQ(Read(".jhr").substr(kBaseHeaderSize), firstBytes);
  EXPECT_EQ(Read(".jdx"), IndexBytes(LowerNameCrc("bob"), 1024));
  EXPECT_EQ(Read(".jdt"), "Hello\r");
  EXPECT_EQ(U32At(Read(".jhr"), kBaseActiveMsgsOffset), 1u);
  EXPECT_EQ(U32At(Read(".jhr"), kBaseModCounterOffset), 1u);

  ASSERT_EQ(Store("Cy", "Dee", "Bye\r"), 0);
  std::string jhr = Read(".jhr");
  // The first message takes 76 bytes and 11 + 11 + 15 of subfields, 113 together, so the second
  // header is expected at 1024 + 113 = 1137.
  uint32_t second = static_cast<uint32_t>(kBaseHeaderSize + firstBytes.size());
  EXPECT_EQ(Read(".jdx").substr(kIndexRecordSize), IndexBytes(LowerNameCrc("dee"), second));
  EXPECT_EQ(U32At(jhr, second + kMsgNumberOffset), 2u);
  // The second text starts right behind the 6 characters of "Hello\r".
  EXPECT_EQ(U32At(jhr, second + kMsgTextOffsetOffset), 6u);
  EXPECT_EQ(Read(".jdt"), "Hello\rBye\r");
  EXPECT_EQ(U32At(jhr, kBaseActiveMsgsOffset), 2u);
  EXPECT_EQ(base_.GetMsgCount(), 2);
  EXPECT_EQ(base_.GetHighMsgNumber(), 2);
}

TEST_F(JamWriterTest, EveryFieldAndControlLine) {
  base_.SetAreaKind(kNetmailArea);
  base_.StartNewMessage();
  base_.SetFromName("Ann");
  base_.SetToName("Bob");
  base_.SetSubject("All of it");
  base_.SetDestAddr({2, 250, 107, 1});
  base_.SetOrigAddr({2, 250, 1, 0});
  base_.SetCost(7);
  base_.SetReplyTo(3);
  base_.SetFirstReply(4);
  base_.SetNextReply(5);
  base_.SetDate("12-31-99");
  base_.SetTime("23:59");
  for (auto set : {&JamMsgBase::SetLocal, &JamMsgBase::SetReceived, &JamMsgBase::SetPrivate,
                   &JamMsgBase::SetCrash, &JamMsgBase::SetKillSent, &JamMsgBase::SetSent,
                   &JamMsgBase::SetFileAttach, &JamMsgBase::SetReceiptReq, &JamMsgBase::SetAuditReq,
                   &JamMsgBase::SetIsReceipt}) {
    (base_.*set)(true);
  }
  // The leading control character, the keyword, the colon and the blanks around the value are not
  // stored.
  base_.WriteKludge("\x01MSGID: 2:250/1 12345678");
  base_.WriteKludge("\x01REPLY: 2:250/2 87654321");
  base_.WriteKludge("\x01PID: Pelk 1.0");
  base_.WriteKludge("\x01PATH: 250/1");
  // INTL, TOPT and FMPT add no subfield; the addresses set above are stored in subfields of their
  // own.
  base_.WriteKludge("\x01INTL 2:250/107 2:250/1");
  base_.WriteKludge("\x01TOPT 1");
  // The literal is split because F is a hex digit: in one piece the escape would run on into the
  // keyword.
  base_.WriteKludge("\x01" "FMPT 1");
  base_.WriteKludge("\x01" "FLAGS DIR ");
  base_.WriteLine("Text");
  ASSERT_EQ(base_.WriteMessage(), 0);

  ExpectedHeader e;
  e.msgIdCrc = LowerNameCrc("2:250/1 12345678");
  e.replyCrc = LowerNameCrc("2:250/2 87654321");
  e.replyTo = 3;
  e.reply1st = 4;
  e.replyNext = 5;
  e.dateWritten = Unix(1999, 12, 31, 23, 59, 0);
  e.dateProcessed = Unix(2026, 3, 15, 9, 5, 8);
  e.number = 1;
  // The net type bit comes from the area kind, not from a setter. SetIsReceipt is called above
  // too, but no bit is expected for it.
  e.attribute = kAttrLocal | kAttrReceived | kAttrPrivate | kAttrCrash | kAttrKillSent | kAttrSent |
                kAttrFileAttach | kAttrReceiptReq | kAttrAuditReq | kAttrTypeNet;
  e.txtLen = 5;
  e.cost = 7;
  // The control lines come first, in the order they were written, then the names, the subject and
  // the addresses. A point of 0 is left out of the address text, so the origin is "2:250/1" and
  // the destination "2:250/107.1".
  e.subfields = Sub(4, "2:250/1 12345678") + Sub(5, "2:250/2 87654321") + Sub(7, "Pelk 1.0") +
                Sub(2002, "250/1") + Sub(2003, "DIR") + Sub(3, "Bob") + Sub(2, "Ann") +
                Sub(6, "All of it") + Sub(1, "2:250/107.1") + Sub(0, "2:250/1");
  EXPECT_EQ(Read(".jhr").substr(kBaseHeaderSize), HeaderBytes(e));
  EXPECT_EQ(Read(".jdt"), "Text\r");
}

TEST_F(JamWriterTest, FileRequestSubjectAndEmptyFieldsLeaveNoSubfield) {
  base_.StartNewMessage();
  base_.SetSubject("FILES.ZIP");
  base_.SetFileReq(true);
  ASSERT_EQ(base_.WriteMessage(), 0);
  std::string jhr = Read(".jhr");
  // For a file request the subject is stored as kind 11 instead of 6, and the empty names and zero
  // addresses add nothing.
  EXPECT_EQ(jhr.substr(kBaseHeaderSize + kMsgHeaderSize), Sub(11, "FILES.ZIP"));
  // Nothing was written, so no line is open and WriteMessage adds no line end.
  EXPECT_EQ(U32At(jhr, kBaseHeaderSize + kMsgTxtLenOffset), 0u);
  // No receiver name: the index carries the CRC of the empty text.
  EXPECT_EQ(Read(".jdx"), IndexBytes(0xFFFFFFFF, 1024));
}

TEST_F(JamWriterTest, OpenLastLineGetsCrLf) {
  ASSERT_EQ(Store("Ann", "Bob", "Line one\rno end"), 0);
  EXPECT_EQ(Read(".jdt"), "Line one\rno end\r\n");
  // "Line one\r" has 9 characters, "no end" has 6 and the added CR LF 2, so 17 are counted: the
  // added line end is part of the stored length.
  EXPECT_EQ(U32At(Read(".jhr"), kBaseHeaderSize + kMsgTxtLenOffset), 17u);
}

TEST_F(JamWriterTest, LongTextsGoThroughTheSpillFileUnchanged) {
  for (size_t length : {size_t{8192}, size_t{8193}, size_t{30000}}) {
    std::string text;
    // The loop stops one short of the length to leave room for the closing CR. Without that CR,
    // WriteMessage would add a line end of its own and the stored text would differ.
    for (size_t i = 0; text.size() + 1 < length; ++i) text += (i % 70 == 69) ? '\r' : char('a' + i % 26);
    text += '\r';
    ASSERT_EQ(text.size(), length);
    std::string before = Read(".jdt");
    base_.StartNewMessage();
    base_.SetToName("Bob");
    base_.WriteText(text);
    // Only a text beyond the buffer makes the spill file.
    EXPECT_EQ(FilesInBaseFolder(), length > kTextBufferSize ? 5u : 4u) << length;
    ASSERT_EQ(base_.WriteMessage(), 0);
    // Storing the message drops the spill file, so only the base's own files remain.
    EXPECT_EQ(FilesInBaseFolder(), 4u) << length;
    EXPECT_EQ(Read(".jdt"), before + text) << length;
  }
}

// Runs `body` while files may not grow beyond `limit` bytes, so that writing fails part way;
// returns what `body` returned.
int WithSizeLimit(off_t limit, const std::function<int()>& body) {
  dos::ScopedFileSizeLimit full(limit);
  return body();
}

TEST_F(JamWriterTest, FailedWriteLeavesTheBaseAsItWas) {
  ASSERT_EQ(Store("Ann", "Bob", "First\r"), 0);
  struct Case {
    const char* name;
    off_t limit;
    std::string text;
  };
  // The first message leaves .jhr at 1024 + 113 = 1137 bytes and .jdt at 6. With a limit of 1100
  // the 6 new characters still fit into .jdt, but a header at offset 1137 does not; with 1500 the
  // text of 2001 characters already fails.
  const std::vector<Case> cases = {
      // The text does not fit.
      {"text", 1500, std::string(2000, 'x') + "\r"},
      // The text fits, the header behind it does not.
      {"header", 1100, "short\r"},
  };
  for (const Case& c : cases) {
    std::string jhr = Read(".jhr"), jdt = Read(".jdt"), jdx = Read(".jdx");
    int result = WithSizeLimit(c.limit, [&] {
      base_.StartNewMessage();
      base_.SetToName("Bob");
      base_.WriteText(c.text);
      return static_cast<int>(base_.WriteMessage());
    });
    EXPECT_EQ(result, dos::kDiskWriteError) << c.name;
    // The files are compared whole, because StoreMessage must cut each one back to its earlier
    // size after a failure at either step.
    EXPECT_EQ(Read(".jhr"), jhr) << c.name;
    EXPECT_EQ(Read(".jdt"), jdt) << c.name;
    EXPECT_EQ(Read(".jdx"), jdx) << c.name;
  }
  // The same base object must still store after the failures, and the walk must meet just the two
  // messages that succeeded.
  ASSERT_EQ(Store("Cy", "Dee", "Second\r"), 0);
  EXPECT_EQ(Senders(base_), (std::vector<std::string>{"Ann", "Cy"}));
}

TEST_F(JamWriterTest, BaseThatCannotBeCreatedLeavesNoHeaderFile) {
  JamMsgBase fresh;
  fresh.SetAreaPath(dir_ / "NEW/BASE");
  // The limit of 100 bytes is below the 1024 of the base header, so creation fails while that
  // header is written. A header file left behind would make the base seem to exist.
  EXPECT_EQ(WithSizeLimit(100, [&] { return static_cast<int>(fresh.CreateBase(200, 10)); }),
            dos::kDiskWriteError);
  EXPECT_FALSE(fresh.BaseExists());
  EXPECT_EQ(fresh.CreateBase(200, 10), 0);
  EXPECT_EQ(fresh.OpenBase(), 0);
}

TEST_F(JamWriterTest, LockHeldElsewhereFailsTheWriteWithFive) {
  dos::File other;
  ASSERT_EQ(other.Open(dir_ / "MAIL/base.jhr", dos::Access::kReadWrite).Code(), 0);
  // The lock is on the first byte of .jhr, held through a second handle, so the base cannot take
  // its update lock.
  ASSERT_EQ(other.Lock(0, 1).Code(), 0);
  std::string jhr = Read(".jhr");
  EXPECT_EQ(Store("Ann", "Bob", "Hello\r"), 5);  // after the retries, about 15 seconds
  // WriteMessage takes the lock before it stores anything, so a failed lock must leave the files
  // untouched.
  EXPECT_EQ(Read(".jhr"), jhr);
  EXPECT_EQ(Read(".jdt") + Read(".jdx"), "");
  ASSERT_EQ(other.Unlock(0, 1).Code(), 0);
  // The lock level went back to 0: the next write takes the lock afresh.
  EXPECT_EQ(Store("Ann", "Bob", "Hello\r"), 0);
}

}  // namespace
}  // namespace msgbase::jam
