// Writing an Ezycom area, checked byte for byte in the files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/scoped_env.h"
#include "fidoutil/byte_codec.h"
#include "msgbase/ezycom/ezycom_test_base.h"
#include "msgbase/factory.h"

namespace msgbase::ezycom {
namespace {

using EzyWriterTest = EzyBaseTest;

// Each folder holds a hundred areas, counted from 1: area 100 is still in area1, (100 - 1) / 100 +
// 1 = 1, while 101 begins area2 and 999 lies in area10. The number field is four characters wide
// and may be padded with blanks.
TEST(EzyAreaText, NamesTheAreaFolderAndFiles) {
  const struct {
    const char* number;
    uint16_t board;
    const char* headerFile;
  } cases[] = {
      {"0012", 12, "area1/msgh012.bbs"},  {"0101", 101, "area2/msgh101.bbs"},
      {"0100", 100, "area1/msgh100.bbs"}, {"0999", 999, "area10/msgh999.bbs"},
      {" 7  ", 7, "area1/msgh007.bbs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    dos::TestDir dir;
    EzyMsgBase base;
    base.SetAreaPath(c.number + dir.Path() + "/MSG/");
    EXPECT_EQ(base.GetBoardNumber(), c.board);
    EXPECT_FALSE(base.BaseExists());
    ASSERT_EQ(base.OpenBase(), 0);
    EXPECT_TRUE(base.BaseExists());
    EXPECT_TRUE(dir.Has(std::string("MSG/") + c.headerFile));
    std::string textFile = c.headerFile;
    // Position 3 of "msgh" is the letter that tells the two files apart; the rest of the path is
    // the same for both.
    textFile[textFile.find("msgh") + 3] = 't';
    EXPECT_TRUE(dir.Has("MSG/" + textFile));
  }
}

TEST(EzyAreaText, DriveLettersAndBackslashesAsTheBbsWritesThem) {
  dos::TestDir dir;
  // Drive C: is mapped to the temporary folder through the environment, so a DOS path can be
  // opened on the host.
  dos::ScopedEnv drive("DOS_DRIVE_C", dir.Path().c_str());
  dir.MakeDir("EZY/MSG");
  std::unique_ptr<MsgBase> area;
  // The area text is the letter that picks the backend, the four-digit area number and then the
  // directory, here without a closing backslash.
  ASSERT_TRUE(OpenOrCreateMsgArea(area, "E0012C:\\EZY\\MSG").Ok());
  EXPECT_EQ(area->GetBoardNumber(), 12);
  EXPECT_TRUE(dir.Has("EZY/MSG/area1/msgh012.bbs"));
  EXPECT_TRUE(dir.Has("EZY/MSG/msgcount.bbs"));
  EXPECT_TRUE(CloseMsgArea(area));
}

TEST(EzyAreaText, FilesTheBbsMadeAreFoundWhateverTheirCase) {
  dos::TestDir dir;
  for (const char* name : {"MSG/AREA1/MsgH012.BBS", "MSG/AREA1/MsgT012.BBS", "MSG/MsgFast.Bbs"}) {
    dir.Write(name, "");
  }
  // The count file needs its full size beforehand: UpdateSharedFiles reads the area's word first
  // and leaves the count alone when it cannot get both bytes.
  dir.Write("MSG/MsgCount.Bbs", std::string(2048, '\0'));
  EzyMsgBase base;
  base.SetAreaPath("0012" + dir.Path() + "/MSG/");
  EXPECT_TRUE(base.BaseExists());
  ASSERT_EQ(base.OpenBase(), 0);
  ASSERT_EQ(EzyBaseTest::Store(base, "All", "Hello"), 0);
  base.CloseBase();
  EXPECT_EQ(dir.Read("MSG/AREA1/MsgT012.BBS"), std::string("Hello\r\0", 7));
  EXPECT_EQ(dir.Read("MSG/AREA1/MsgH012.BBS").size(), kHeaderRecordSize);
  EXPECT_EQ(dir.Read("MSG/MsgFast.Bbs").size(), kFastRecordSize);
  // Byte 22 is the low byte of area 12's word, 2 * (12 - 1).
  EXPECT_EQ(dir.Read("MSG/MsgCount.Bbs")[22], 1);
  EXPECT_FALSE(dir.Has("MSG/area1")) << "no second set of files in lower case";
  EXPECT_FALSE(dir.Has("MSG/msgcount.bbs"));
  EXPECT_FALSE(dir.Has("MSG/msgexprt.bbs")) << "an existing area is opened as it is";
}

// Only an area with neither file is created. With the header file alone OpenBase fails, makes no
// empty text file, and leaves the headers as they were.
TEST(EzyAreaText, AnAreaWithoutItsTextFileDoesNotOpen) {
  dos::TestDir dir;
  dir.Write("MSG/area1/msgh012.bbs", std::string(kHeaderRecordSize, '\0'));
  EzyMsgBase base;
  base.SetAreaPath("0012" + dir.Path() + "/MSG/");
  EXPECT_EQ(base.OpenBase(), dos::kFileNotFound);
  EXPECT_EQ(dir.Read("MSG/area1/msgh012.bbs").size(), kHeaderRecordSize);
}

// Valid numbers run from 1 to 999, the three digits the file names hold; 0000 and 1000 are the
// nearest values outside. With the empty number, the first characters of the path stand where the
// number should be.
TEST(EzyAreaText, AreaNumbersOutsideTheFileNamesAreRefused) {
  for (const char* number : {"0000", "1000", "-001", "abcd", ""}) {
    SCOPED_TRACE(number);
    dos::TestDir dir;
    EzyMsgBase base;
    base.SetAreaPath(number + dir.Path() + "/");
    EXPECT_FALSE(base.BaseExists());
    EXPECT_EQ(base.CreateBase(0, 0), kNoSuchArea);
    EXPECT_EQ(base.OpenBase(), kNoSuchArea);
    EXPECT_EQ(base.GetBoardNumber(), 0);
    std::unique_ptr<MsgBase> area;
    EXPECT_FALSE(OpenOrCreateMsgArea(area, std::string("E") + number + dir.Path() + "/").Ok());
    EXPECT_FALSE(area);
    // The number must be refused before any folder or file is made, by CreateBase and OpenBase as
    // well as through the factory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing is made for such an area";
  }
}

// The fixture's SetUp has already opened the area, and that is what created the files checked
// here.
TEST_F(EzyWriterTest, OpeningAMissingAreaMakesItsFilesAndTheSharedOnes) {
  EXPECT_EQ(Headers(), "");
  EXPECT_EQ(Texts(), "");
  EXPECT_EQ(Read("msgfast.bbs"), "");
  EXPECT_TRUE(dir_.Has("MSG/msgfast.bbs"));
  // One flag byte for each of 1024 areas, and below it one 16-bit count for each, hence twice the
  // size.
  EXPECT_EQ(Read("msgexprt.bbs"), std::string(1024, '\0'));
  EXPECT_EQ(Read("msgcount.bbs"), std::string(2048, '\0'));
  EXPECT_EQ(base_.GetMsgCount(), 0);
  EXPECT_EQ(base_.GetHighMsgNumber(), 0);
  std::set<std::string> names;
  // Listing the whole tree also catches a stray file, which checks for expected names would miss.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
    names.insert(std::filesystem::relative(entry.path(), dir_.Path()).string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"MSG", "MSG/area1", "MSG/area1/msgh012.bbs",
                                          "MSG/area1/msgt012.bbs", "MSG/msgfast.bbs",
                                          "MSG/msgexprt.bbs", "MSG/msgcount.bbs"}))
      << "nothing else, no file left aside";
}

TEST_F(EzyWriterTest, CreatingKeepsWhatExists) {
  ASSERT_EQ(Store("All", "kept\r"), 0);
  const std::string counts = Read("msgcount.bbs");
  // Another area of the same directory, and this one again.
  EzyMsgBase other;
  // Area 101 shares the message directory but has a folder of its own, so opening it creates area
  // files next to shared files that already hold area 12's count.
  other.SetAreaPath(AreaText(101));
  ASSERT_EQ(other.OpenBase(), 0);
  // Creating an area that exists succeeds without emptying anything: count, header and text all
  // stay.
  EXPECT_EQ(base_.CreateBase(200, 10), 0);
  EXPECT_EQ(Read("msgcount.bbs"), counts);
  EXPECT_EQ(Headers().size(), kHeaderRecordSize);
  EXPECT_EQ(Texts(), std::string("kept\r\0", 6));
  EXPECT_TRUE(dir_.Has("MSG/area2/msgh101.bbs"));
}

TEST_F(EzyWriterTest, HeaderRecordByteForByte) {
  base_.SetAreaKind(kNetmailArea);
  base_.StartNewMessage();
  base_.SetFromName("Sysop");
  base_.SetToName("All");
  base_.SetSubject("Subject");
  base_.SetDate("03-15-94");
  base_.SetTime("09:05");
  base_.SetOrigAddr({2, 280, 1, 5});
  base_.SetDestAddr({2, 280, 2, 0});
  base_.SetCost(7);
  // The record has 16 bits for this number, so 0x10003 is stored as 3.
  base_.SetReplyTo(0x10003);
  base_.SetFirstReply(4);
  base_.SetLocal(true);
  base_.SetPrivate(true);
  base_.SetCrash(true);
  base_.SetKillSent(true);
  base_.SetAuditReq(true);
  base_.WriteText("Hello");
  ASSERT_EQ(base_.WriteMessage(), 0);
  EXPECT_EQ(base_.GetMsgNumber(), 1);

  fido::ByteWriter w;
  w.U16(3);  // the low 16 bits of the reply number
  w.U16(4);
  w.U32(0);  // text offset
  w.U32(7);  // text length: Hello, CR, NUL
  // The destination address comes before the origin in the record, each as four words.
  for (uint16_t v : {2, 280, 2, 0, 2, 280, 1, 5}) w.U16(v);
  w.U16(7);
  w.U8(0x48);  // local, private
  w.U8(0x09);  // crash, kill sent; no bit for the audit request
  w.U8(0);
  // WriteMessage puts the same packed stamp into the written and the received field, low byte
  // first: 0x1C6F is the date and 0x48A0 the time.
  for (int i = 0; i < 2; ++i) w.Bytes(std::string("\xA0\x48\x6F\x1C", 4));  // 03-15-94 09:05:00
  w.ShortText("All", 35);
  w.ShortText("Sysop", 35);
  w.ShortText("Subject", 72);
  // Comparing the whole file also proves that the bytes behind the short names are zero, since
  // StartNewMessage clears the record.
  EXPECT_EQ(Headers(), w.Data());
  EXPECT_EQ(Texts(), std::string("Hello\r\0", 7));
}

// The writer adds a CR unless the text already ends with one. An LF after the CR does not count as
// new text, so "a", CR, LF gets only the NUL, while "b" after a CR opens a line that still has to
// be closed.
TEST_F(EzyWriterTest, EveryTextEndsWithOneCrAndANul) {
  const struct {
    const char* written;
    std::string stored;
  } cases[] = {
      {"Hello", std::string("Hello\r\0", 7)}, {"Hello\r", std::string("Hello\r\0", 7)},
      {"a\r\n", std::string("a\r\n\0", 4)},   {"a\rb", std::string("a\rb\r\0", 5)},
      {"", std::string("\r\0", 2)},
  };
  // The sum of the stored sizes so far, which is where the next text must start: 0, 7, 14, 18 and
  // 23.
  size_t offset = 0;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    ASSERT_EQ(Store("All", c.written), 0);
    ++number;
    EXPECT_EQ(base_.GetMsgNumber(), number);
    const std::string record = Record(number);
    EXPECT_EQ(U32At(record, kTextOffsetOffset), offset);
    EXPECT_EQ(U32At(record, kTextLengthOffset), c.stored.size());
    EXPECT_EQ(Texts().substr(offset), c.stored);
    offset += c.stored.size();
  }
}

// WriteChar takes no more once 15999 characters are held, which leaves room for CR and NUL: 15999
// + 2 = 16001, the buffer size. The message is stored all the same, and kTextCut only reports the
// loss.
TEST_F(EzyWriterTest, ALongTextIsCutKeepingRoomForItsEndAndSaidSo) {
  ASSERT_EQ(Store("All", std::string(20000, 'x')), kTextCut);
  EXPECT_NE(base_.LastStatus().Operation().find("at most 16000 bytes"), std::string::npos);
  EXPECT_EQ(Texts(), std::string(15999, 'x') + std::string("\r\0", 2));
  EXPECT_EQ(U32At(Record(1), kTextLengthOffset), kTextBufferSize);
}

TEST_F(EzyWriterTest, CountAndAddresseeIndexAfterEachMessage) {
  ASSERT_EQ(Store("Sysop", "one"), 0);
  EXPECT_EQ(U16At(Read("msgcount.bbs"), 2 * 11), 1);
  // The name was stored as "Sysop", so this also shows that the index record does not depend on
  // the case of the name.
  EXPECT_EQ(Read("msgfast.bbs"), EncodeFastRecord("SYSOP", 12, 1));

  base_.StartNewMessage();
  base_.SetToName("Received Already");
  base_.SetReceived(true);
  ASSERT_EQ(base_.WriteMessage(), 0);
  ASSERT_EQ(Store("Bob", "three"), 0);
  const std::string counts = Read("msgcount.bbs");
  // The count includes the received message, although that one gets no index record; Bob's record
  // therefore carries number 3.
  EXPECT_EQ(U16At(counts, 2 * 11), 3);
  EXPECT_EQ(counts.size(), 2048u);
  // With the two bytes of area 12 taken out the rest must be zero, so no other area's count was
  // touched.
  EXPECT_EQ(counts.substr(0, 22) + counts.substr(24), std::string(2046, '\0'));
  EXPECT_EQ(Read("msgfast.bbs"), EncodeFastRecord("Sysop", 12, 1) + EncodeFastRecord("Bob", 12, 3))
      << "a received message gets no record";
}

TEST_F(EzyWriterTest, AFullCountStaysFull) {
  std::string counts(2048, '\0');
  // Both bytes at 0xFF make 65535, the largest value of the word. One more would wrap to 0 and
  // make a full area look empty.
  counts[22] = '\xFF';
  counts[23] = '\xFF';
  Write("msgcount.bbs", counts);
  ASSERT_EQ(Store("All", "one more"), 0);
  EXPECT_EQ(Read("msgcount.bbs"), counts);
}

TEST_F(EzyWriterTest, ExportFlagByAreaKind) {
  const struct {
    uint8_t kind;
    uint8_t attribute;  // the bit the message gets
    char flag;          // byte 11 of msgexprt.bbs afterwards
  } cases[] = {
      {kLocalArea, 0, '\0'},
      {kEchoArea, kAttrEchoExport, '\1'},
      {kNetmailArea, kAttrNetExport, '\1'},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // The flag byte belongs to the area and stays set once written, so it is cleared for each
    // case; otherwise an earlier case could hide a missing write.
    Write("msgexprt.bbs", std::string(1024, '\0'));
    base_.SetAreaKind(c.kind);
    base_.StartNewMessage();
    base_.SetExportPending(true);
    EXPECT_EQ(base_.IsExportPending(), c.attribute != 0);
    ASSERT_EQ(base_.WriteMessage(), 0);
    ++number;
    EXPECT_EQ(static_cast<uint8_t>(Record(number)[kMsgAttrOffset]), c.attribute);
    const std::string flags = Read("msgexprt.bbs");
    EXPECT_EQ(flags[11], c.flag);
    EXPECT_EQ(flags.substr(0, 11) + flags.substr(12), std::string(1023, '\0'));
  }
}

// A failure with the shared files is not passed on, so the message is stored and the result is 0.
// UpdateSharedFiles looks for msgfast.bbs before it opens the file for appending, so a store does
// not bring it back.
TEST_F(EzyWriterTest, MissingSharedFilesDoNotStopTheMessage) {
  for (const char* name : {"msgfast.bbs", "msgexprt.bbs", "msgcount.bbs"}) {
    std::filesystem::remove(dir_ / (std::string("MSG/") + name));
  }
  base_.SetAreaKind(kEchoArea);
  base_.StartNewMessage();
  base_.SetExportPending(true);
  base_.WriteText("text");
  EXPECT_EQ(base_.WriteMessage(), 0);
  EXPECT_EQ(ReadAllText(base_, 1), "text\r");
  EXPECT_FALSE(dir_.Has("MSG/msgfast.bbs")) << "the shared files are made only with an area";
}

TEST_F(EzyWriterTest, ASecondWriterWaitsForTheTextFile) {
  dos::File holder;
  // Holding the text file deny-write is what a second writer does during its append, so the store
  // meets a sharing violation and has to retry.
  ASSERT_EQ(
      holder.Open(dir_ / "MSG/area1/msgt012.bbs", dos::Access::kReadWrite, dos::Share::kDenyWrite)
          .Code(),
      0);
  // Released after 100 ms, well into the writer's retries, which come 2 ms apart. If they ran out
  // too early, Store would return kAppendDenied.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (void)holder.Close();
  });
  EXPECT_EQ(Store("All", "after the other"), 0);
  release.join();
  EXPECT_EQ(ReadAllText(base_, 1), "after the other\r");
}

TEST_F(EzyWriterTest, RewriteChangesTheRecordInPlace) {
  ASSERT_EQ(Store("All", "one"), 0);
  ASSERT_EQ(Store("Bob", "two"), 0);
  const std::string first = Record(1);
  // The header must be loaded before it is changed, because RewriteHeader writes the whole record
  // from memory to the current position.
  base_.SeekFirst(2);
  base_.ReadHeader();
  base_.SetReceived(true);
  base_.SetSubject("Re");
  EXPECT_EQ(base_.RewriteHeader(), 0);
  EXPECT_EQ(Record(1), first);
  EXPECT_TRUE(Record(2)[kMsgAttrOffset] & kAttrReceived);
  EXPECT_EQ(Record(2).substr(kSubjectOffset, 3), "\x02Re");
  EXPECT_EQ(Record(2).substr(kSubjectOffset + 3, 6), std::string("bject\0", 6))
      << "the old subject's bytes stay behind the shorter one";
  // With two records, position 3 is no message. Writing there would append a header without a
  // text, so the call is refused and the file keeps its size.
  base_.SetMsgPos(3);
  EXPECT_EQ(base_.RewriteHeader(), kNoCurrentMessage);
  EXPECT_EQ(Headers().size(), 2 * kHeaderRecordSize);
}

}  // namespace
}  // namespace msgbase::ezycom
