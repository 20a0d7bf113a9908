/*
 * Tests the numbered-file message folder on real files in a test directory, comparing stored
 * bytes, directory listings and getter results. The fixture sets a fixed clock, builds raw message
 * files and opens a backend on the folder "net". Tests that store go through StartNewMessage, the
 * setters and text writes, then WriteMessage, and check the bytes under the new number. Tests that
 * read write the files first, because opening scans the folder, then position with SeekFirst or
 * SetMsgPos and call ReadHeader before the getters. Others change the folder behind an open
 * backend or make its system calls fail.
 */
#include "msgbase/fido/fido_msg_base.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/fault.h"
#include "dos/test_dir.h"
#include "fidoutil/byte_codec.h"
#include "fidoutil/date_time.h"
#include "msgbase/fido/fido_format.h"

namespace msgbase {
namespace {

namespace ff = fido_format;

// The clock the tests write under; the date-arrived field comes from it.
constexpr const char* kClock = "2026-03-05 09:05:07";

class FidoFolder : public ::testing::Test {
 protected:
  void SetUp() override { setenv("FIDO_CLOCK", kClock, 1); }
  // The environment belongs to the whole process, so a clock left set would also govern tests that
  // run later.
  void TearDown() override { unsetenv("FIDO_CLOCK"); }

  // A backend on the folder "net" of the test directory, opened.
  FidoMsgBase& Open(uint8_t kind = kNetmailArea) {
    // The folder may already exist, from files a test wrote before the scan or from an earlier
    // pass of a loop. A second Open destroys the previous backend, so a reference returned earlier
    // must not be used after it.
    dir_.MakeDir("net");
    base_ = std::make_unique<FidoMsgBase>();
    base_->SetAreaPath(dir_ / "net");
    EXPECT_EQ(base_->OpenBase(), 0);
    base_->SetAreaKind(kind);
    return *base_;
  }

  // A message file of the folder: a header with the given fields and the text.
  std::string MessageFile(const std::string& text, uint16_t attributes = 0,
                          const std::string& dateField = "15 Mar 94  09:05:00") {
    // The fields add up to 190 bytes: 164 of text, six words, two four-byte stamps and three more
    // words. The nodes are stored destination first but the nets origin first.
    fido::ByteWriter w;
    w.ZText("From", 36);
    w.ZText("To", 36);
    w.ZText("Subject", 72);
    w.ZText(dateField, 20);
    w.U16(0);    // times read
    w.U16(6);    // destination node
    w.U16(1);    // origin node
    w.U16(0);    // cost
    w.U16(280);  // origin net
    w.U16(105);  // destination net
    // Both stamps stay zero, so a reader has to fall back on dateField for the date written.
    w.U32(0);
    w.U32(0);
    w.U16(0);
    w.U16(attributes);
    w.U16(0);
    EXPECT_EQ(w.Size(), static_cast<size_t>(ff::kHeaderSize));
    return w.Take() + text;
  }

  // Lists everything in the folder, not just numbered messages, so a leftover composition file
  // would show up and fail the comparison.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "net")) {
      names.push_back(entry.path().filename().string());
    }
    // The directory iterator promises no order, so the names are sorted to compare equal with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  dos::TestDir dir_;
  // Declared after dir_ and so destroyed before it: the backend closes its file while the
  // directory still exists.
  std::unique_ptr<FidoMsgBase> base_;
};

TEST_F(FidoFolder, TheStoredFileHoldsEveryFieldAtItsOffset) {
  FidoMsgBase& b = Open();
  b.StartNewMessage();
  b.SetToName("Piet Receiver");
  b.SetFromName("A sender name that is longer than thirty-five");
  b.SetOrigAddr({2, 280, 1, 5});
  b.SetDestAddr({1, 105, 6, 0});
  b.SetSubject("Subject");
  b.SetCost(0x1234);
  b.SetReplyTo(0x10007);
  b.SetFirstReply(9);
  b.SetDate("03-15-94");
  b.SetTime("09:05");
  b.SetLocal(true);
  b.SetPrivate(true);
  b.SetKillSent(true);
  b.SetFileAttach(true);
  b.SetSent(false);
  b.WriteLine("Hello");
  ASSERT_EQ(b.WriteMessage(), 0);
  EXPECT_EQ(b.GetMsgNumber(), 1);

  fido::ByteWriter w;
  // The field is 36 bytes including its NUL, so the long name is cut to 35 characters.
  w.ZText("A sender name that is longer than t", 36);
  w.ZText("Piet Receiver", 36);
  w.ZText("Subject", 72);
  w.Bytes(std::string("15 Mar 94  09:05:00\0", 20));
  w.U16(0);
  w.U16(6);
  w.U16(1);
  w.U16(0x1234);
  w.U16(280);
  w.U16(105);
  // The stamps, date word first: written 15 March 1994 09:05:00, arrived on the clock.
  w.U16(0x1C6F);
  // A time word is hour * 2048 + minute * 32 + seconds / 2, so 09:05:00 gives 0x48A0. The clock's
  // 7 seconds halve to 3, giving 0x48A3 below.
  w.U16(0x48A0);
  // A date word is (year - 1980) * 512 + month * 32 + day: 46 * 512 + 3 * 32 + 5 for 5 March 2026.
  w.U16(0x5C65);
  w.U16(0x48A3);
  w.U16(7);  // the low 16 bits of the reply number
  w.U16(ff::kLocal | ff::kPrivate | ff::kKillSent | ff::kFileAttach);
  w.U16(9);
  // The control lines precede "Hello" because the addresses were set before the text was written.
  // Destination point 0 yields no TOPT line. The literal is split after \x01 because F is a hex
  // digit and would be taken into the escape. The explicit length, 8 + 22 + 6 + 1 = 37, keeps the
  // closing NUL.
  w.Bytes(
      std::string("\x01"
                  "FMPT 5\r\x01"
                  "INTL 1:105/6 2:280/1\rHello\r\0",
                  37));
  EXPECT_EQ(dir_.Read("net/1.msg"), w.Data());
  EXPECT_EQ(Names(), std::vector<std::string>{"1.msg"});
}

TEST_F(FidoFolder, ControlLinesFollowTheAreaKindAndThePoints) {
  const struct {
    const char* name;
    uint8_t kind;
    fido::FidoAddress orig;
    fido::FidoAddress dest;
    std::string text;
  } cases[] = {
      {"points both ways",
       kNetmailArea,
       {2, 280, 1, 5},
       {1, 105, 6, 7},
       "\x01"
       "FMPT 5\r\x01"
       "TOPT 7\r\x01"
       "INTL 1:105/6 2:280/1\r"},
      {"destination point only",
       kNetmailArea,
       {2, 280, 1, 0},
       {1, 105, 6, 7},
       "\x01"
       "TOPT 7\r\x01"
       "INTL 1:105/6 2:280/1\r"},
      {"no zone of origin", kNetmailArea, {0, 280, 1, 0}, {1, 105, 6, 0}, ""},
      {"echomail", kEchoArea, {2, 280, 1, 5}, {1, 105, 6, 7}, ""},
      {"local", kLocalArea, {2, 280, 1, 5}, {1, 105, 6, 7}, ""},
  };
  FidoMsgBase& b = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The kind has to be set before the addresses, since it decides whether they produce control
    // lines at all.
    b.SetAreaKind(c.kind);
    b.StartNewMessage();
    b.WriteText("x");  // an open line: the control line starts a new one
    b.SetOrigAddr(c.orig);
    b.SetDestAddr(c.dest);
    ASSERT_EQ(b.WriteMessage(), 0);
    const std::string file = dir_.Read("net/" + std::to_string(b.GetMsgNumber()) + ".msg");
    // The carriage return after "x" comes from the control line starting a new line. Where no
    // control line is due, the open line stays as written.
    const std::string expected = c.text.empty() ? "x" : "x\r" + c.text;
    EXPECT_EQ(file.substr(ff::kHeaderSize), expected + std::string(1, '\0'));
  }
}

TEST_F(FidoFolder, AttributeBitsOfTheStoredWord) {
  FidoMsgBase& b = Open();
  // Stores the pending message and joins the attribute word from the file, low byte first. Each
  // call uses up the composition, so a new StartNewMessage must come before the next one.
  const auto storedWord = [&] {
    EXPECT_EQ(b.WriteMessage(), 0);
    const std::string file = dir_.Read("net/" + std::to_string(b.GetMsgNumber()) + ".msg");
    return static_cast<uint8_t>(file[ff::kAttributes]) |
           static_cast<uint8_t>(file[ff::kAttributes + 1]) << 8;
  };
  const auto setAll = [&] {
    b.StartNewMessage();
    b.SetLocal(true);
    b.SetReceived(true);
    b.SetPrivate(true);
    b.SetCrash(true);
    b.SetKillSent(true);
    b.SetSent(true);
    b.SetFileAttach(true);
    b.SetReceiptReq(true);
    b.SetAuditReq(true);
    b.SetIsReceipt(true);
    b.SetFileReq(true);
  };
  setAll();
  EXPECT_EQ(storedWord(), 0x799F);
  setAll();
  // Clearing these three takes 0x4006 out of the full word: 0x799F becomes 0x3999, and no other
  // bit may change.
  b.SetReceived(false);
  b.SetCrash(false);
  b.SetAuditReq(false);
  EXPECT_EQ(storedWord(), 0x3999);

  // The file attach of the ticket processor: hold for pickup is set through the attribute set.
  b.StartNewMessage();
  b.SetLocal(true);
  b.SetSent(false);
  b.SetKillSent(true);
  b.SetFileAttach(true);
  b.SetPrivate(true);
  b.SetAttribute(Attribute::kHold, true);
  EXPECT_EQ(storedWord(), 0x0391);
  // Reopens the message just stored. From here the setters work on the published file, so clearing
  // hold needs no WriteMessage, and the kill-sent bit in the same word must survive it.
  b.ReadHeader();
  EXPECT_TRUE(b.HasAttribute(Attribute::kHold));
  b.SetAttribute(Attribute::kHold, false);
  EXPECT_FALSE(b.HasAttribute(Attribute::kHold));
  EXPECT_TRUE(b.IsKillSent());
}

TEST_F(FidoFolder, OnlyNumberedMessageFilesBelongToTheArea) {
  // Only the first two names count. The rest fail by extension, by a number outside 1 to 31999, or
  // by characters that are not digits before the extension; 5.msg below fails because it is a
  // folder.
  for (const char* name :
       {"1.MSG", "7.Msg", "README.TXT", "0.MSG", "32000.MSG", "abc.msg", "7a.msg", ".9.msg"}) {
    dir_.Write(std::string("net/") + name, MessageFile("text\r"));
  }
  dir_.MakeDir("net/5.msg");
  FidoMsgBase& b = Open();
  EXPECT_EQ(b.GetMsgCount(), 2);
  EXPECT_EQ(b.GetHighMsgNumber(), 7);
  // Finds the first number at or above 2, which is 7. Moving on from the last message leaves
  // number 0 and nothing found.
  b.SeekFirst(2);
  EXPECT_EQ(b.GetMsgNumber(), 7);
  b.SeekNext();
  EXPECT_EQ(b.GetMsgNumber(), 0);
  EXPECT_FALSE(b.SeekFound());
  // Positions directly on a number, which works even though the search before it ran off the end.
  b.SetMsgPos(7);
  b.ReadHeader();
  EXPECT_EQ(b.GetToName(), "To");
  EXPECT_FALSE(b.IsDeleted());

  b.StartNewMessage();
  ASSERT_EQ(b.WriteMessage(), 0);
  // New messages go after the highest number; the gap from 2 to 6 is not filled.
  EXPECT_EQ(b.GetMsgNumber(), 8);
  EXPECT_TRUE(dir_.Has("net/8.msg"));
}

TEST_F(FidoFolder, ANumberTakenByAnotherProgramIsSkipped) {
  dir_.Write("net/7.MSG", MessageFile("mine\r"));
  FidoMsgBase& b = Open();
  b.StartNewMessage();
  b.WriteLine("ours");
  // Another program stores 8.MSG after our scan.
  dir_.Write("net/8.MSG", MessageFile("theirs\r"));
  ASSERT_EQ(b.WriteMessage(), 0);
  // The scan knew 7 as the highest, so 8 is tried first. The other file's upper-case name must
  // count as taken even where the file system tells 8.msg and 8.MSG apart.
  EXPECT_EQ(b.GetMsgNumber(), 9);
  EXPECT_EQ(dir_.Read("net/8.MSG"), MessageFile("theirs\r"));
  EXPECT_EQ(dir_.Read("net/9.msg").substr(ff::kHeaderSize), std::string("ours\r\0", 6));
  EXPECT_EQ(Names(), (std::vector<std::string>{"7.MSG", "8.MSG", "9.msg"}));
}

TEST_F(FidoFolder, ANumberThatCannotBeTakenIsPassedOver) {
  // Something else holds the names 2.msg to 41.msg (here folders, which the scan does not
  // count): each rename onto them fails and the message takes the next free number instead of
  // being lost, however many are held; the next message does not try them again.
  constexpr int kHeld = 40;
  dir_.Write("net/1.msg", MessageFile("first\r"));
  for (int n = 2; n < 2 + kHeld; ++n) dir_.MakeDir("net/" + std::to_string(n) + ".msg");
  FidoMsgBase& b = Open();
  b.StartNewMessage();
  b.WriteLine("ours");
  ASSERT_EQ(b.WriteMessage(), 0);
  EXPECT_EQ(b.GetMsgNumber(), 2 + kHeld);
  EXPECT_EQ(dir_.Read("net/42.msg").substr(ff::kHeaderSize), std::string("ours\r\0", 6));
  b.StartNewMessage();
  ASSERT_EQ(b.WriteMessage(), 0);
  EXPECT_EQ(b.GetMsgNumber(), 3 + kHeld);
}

TEST_F(FidoFolder, AFolderUpToTheLastNumberTakesNoMoreMessages) {
  // The last number present at the scan, or taken by another program after it.
  const struct {
    const char* before;
    const char* after;
  } cases[] = {{"31999.msg", nullptr}, {"31998.msg", "31999.MSG"}};
  // In the first case no number is left at the scan. In the second, 31999 still looks free, is
  // found taken while storing, and nothing follows it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    std::filesystem::remove_all(dir_ / "net");
    dir_.MakeDir("net");
    dir_.Write(std::string("net/") + c.before, MessageFile("theirs\r"));
    FidoMsgBase& b = Open();
    b.StartNewMessage();
    b.WriteLine("ours");
    if (c.after != nullptr) dir_.Write(std::string("net/") + c.after, MessageFile("theirs\r"));
    EXPECT_EQ(b.WriteMessage(), dos::kNoMoreFiles);
    // The backend is destroyed before the listing, so the folder shows what remains once it has
    // let go of its files.
    base_.reset();
    std::vector<std::string> expected{c.before};
    if (c.after != nullptr) expected.push_back(c.after);
    EXPECT_EQ(Names(), expected);
  }
}

TEST_F(FidoFolder, NoMessageIsStoredWhenItsFileCouldNotBeMade) {
  FidoMsgBase& b = Open();
  std::filesystem::remove(dir_ / "net");
  // This call returns nothing, so the failure to make the file is kept until WriteMessage reports
  // it. The setters and writes in between must do no harm without a file.
  b.StartNewMessage();
  b.SetToName("Nobody");
  b.WriteLine("lost");
  EXPECT_NE(b.WriteMessage(), 0);
  EXPECT_EQ(b.GetHighMsgNumber(), 0);
  EXPECT_EQ(b.GetMsgCount(), 0);
}

// A full disk or an I/O error at any step of a store is its error number (what the caller stops
// with), and the folder holds the whole message or nothing of it.
TEST_F(FidoFolder, AFailureAnywhereInAStoreGivesItsCodeAndLeavesNoFile) {
  for (int error : {ENOSPC, EIO}) {
    bool finished = false;
    // Each pass fails one call later than the last. Once the store makes fewer than n calls the
    // fault was never reached, and the sweep is complete: with 12 calls, the pass for n = 13 ends
    // it.
    for (int n = 1; n <= 30 && !finished; ++n) {
      SCOPED_TRACE("errno " + std::to_string(error) + " at call " + std::to_string(n));
      std::filesystem::remove_all(dir_ / "net");
      dir_.MakeDir("net");
      uint16_t code = 0;
      {
        // A backend local to this block is destroyed before the success check below lists the
        // folder.
        FidoMsgBase b;
        b.SetAreaPath(dir_ / "net");
        ASSERT_EQ(b.OpenBase(), 0);
        b.SetAreaKind(kNetmailArea);
        // Created after OpenBase so that only the calls of the store are counted, and destroyed
        // before b, so b closes without injected failures.
        dos::FaultInjection fault({.failAt = n, .failErrno = error});
        b.StartNewMessage();
        b.SetToName("Bob");
        b.WriteLine("Hello");
        code = b.WriteMessage();
        finished = fault.Counted() < n;
        if (code != 0) {
          EXPECT_EQ(code, dos::kDiskWriteError);
          EXPECT_EQ(Names(), std::vector<std::string>{}) << "a failed store leaves nothing";
        }
      }
      // Checked on every pass that reports success, not just the last: a code of 0 must mean the
      // message is there under its number.
      if (code == 0) {
        EXPECT_EQ(Names(), std::vector<std::string>{"1.msg"});
      }
    }
    // Fails when the store makes 30 calls or more, since the sweep then stops before covering them
    // all; raise the limit if the store grows.
    EXPECT_TRUE(finished) << error;
  }
}

TEST_F(FidoFolder, ADroppedCompositionLeavesNoFile) {
  FidoMsgBase& b = Open();
  b.StartNewMessage();
  b.WriteLine("first draft");
  // Starting again drops the first draft, and destroying the backend drops the second.
  b.StartNewMessage();
  b.WriteLine("second draft");
  base_.reset();
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

TEST_F(FidoFolder, ReadingTakesZonesAndPointsFromControlLinesAnywhere) {
  // INTL names the destination first, then the origin. It is recognised after a line feed, and
  // FMPT even without its \x01, so the addresses become 3:105/6.2 and 4:280/1.9.
  dir_.Write("net/1.msg", MessageFile("Hello\r\n\x01INTL 3:105/6 4:280/1\rFMPT 9\r\x01TOPT 2\r"));
  dir_.Write("net/2.msg", MessageFile("No control lines\r"));
  FidoMsgBase& b = Open();
  b.SeekFirst(1);
  b.ReadHeader();
  EXPECT_EQ(b.GetDestAddr(), (fido::FidoAddress{3, 105, 6, 2}));
  EXPECT_EQ(b.GetOrigAddr(), (fido::FidoAddress{4, 280, 1, 9}));
  EXPECT_EQ(b.GetDate(), "03-15-94");
  EXPECT_EQ(b.GetTime(), "09:05");
  // Must come before the header is read, because the zone is filled in then. Message 2 has no INTL
  // line and takes zone 2 for both addresses.
  b.SetDefaultZone(2);
  b.SeekNext();
  b.ReadHeader();
  EXPECT_EQ(b.GetDestAddr(), (fido::FidoAddress{2, 105, 6, 0}));
  EXPECT_EQ(b.GetOrigAddr(), (fido::FidoAddress{2, 280, 1, 0}));
}

TEST_F(FidoFolder, ANulInTheTextEndsIt) {
  dir_.Write("net/1.msg", MessageFile(std::string("ab\0cd\r", 6)));
  FidoMsgBase& b = Open();
  b.SeekFirst(1);
  b.ReadHeader();
  std::string chars;
  // The end shows only on the read that finds nothing more, so the test follows each read and that
  // last character is discarded.
  for (char c = b.ReadChar(); !b.EndOfText(); c = b.ReadChar()) chars += c;
  EXPECT_EQ(chars, "ab");
  b.StartReadText();
  EXPECT_EQ(b.ReadLine(80), "ab");
  EXPECT_EQ(b.ReadLine(80), "");
  EXPECT_TRUE(b.EndOfText());
}

TEST_F(FidoFolder, DamagedFilesReadAsWhatTheyHold) {
  const struct {
    const char* name;
    std::string bytes;
    const char* to;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", "", {}},
      {"shorter than the header", std::string(50, 'x'), "xxxxxxxxxxxxxx", {}},
      {"header only", MessageFile(""), "To", {}},
      {"no NUL at the end", MessageFile("one\rtwo"), "To", {"one", "two"}},
      {"names without NUL",
       std::string(300, 'n'),
       "",
       {std::string(80, 'n'), std::string(30, 'n')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case keeps one damaged file from being seen by the next.
    dos::TestDir dir;
    dir.Write("1.msg", c.bytes);
    FidoMsgBase b;
    b.SetAreaPath(dir.Path());
    ASSERT_EQ(b.OpenBase(), 0);
    b.SeekFirst(1);
    ASSERT_TRUE(b.SeekFound());
    b.ReadHeader();
    // The 50-byte file leaves 50 - 36 = 14 bytes for the receiver name. With 300 bytes and no NUL,
    // each name stops one short of its field, at 35 and 71, and 300 - 190 = 110 text bytes read as
    // lines of 80 and 30.
    if (std::string(c.name) != "names without NUL") {
      EXPECT_EQ(b.GetToName(), c.to);
    } else {
      EXPECT_EQ(b.GetToName(), std::string(35, 'n'));
      EXPECT_EQ(b.GetSubject(), std::string(71, 'n'));
    }
    // These results are ignored: the fields may lie past the end of the file, and the calls only
    // have to return.
    b.GetFromName();
    b.GetSubject();
    b.IsPrivate();
    std::vector<std::string> lines;
    // The limit of ten lines stops the loop if the end is never reported. Trailing empty lines are
    // dropped because the end may show only after one more read.
    b.StartReadText();
    while (!b.EndOfText() && lines.size() < 10) lines.push_back(b.ReadLine(80));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    EXPECT_EQ(lines, c.lines);
  }
}

// The date written comes from its stamp in either word order, and from the date field where the
// stamp is empty or holds no date.
TEST_F(FidoFolder, TheDateWrittenIsReadFromItsStampOrTheDateField) {
  const struct {
    const char* name;
    std::string stamp;
    const char* date;
    const char* time;
  } cases[] = {
      {"date word first", std::string("\x25\x5C\x2A\x5A", 4), "01-05-26", "11:17"},
      // The stamp as this system wrote it before, from a time text without seconds.
      {"time word first", std::string("\x20\x5A\x25\x5C", 4), "01-05-26", "11:17"},
      {"empty", std::string(4, '\0'), "03-15-94", "09:05"},
      {"no date", std::string("\xFF\xFF\xFF\xFF", 4), "03-15-94", "09:05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = MessageFile("x\r");
    // Overwrites the four stamp bytes in place, leaving the other fields at their offsets. In the
    // swapped case the first word, 0x5A20, would have day 0 as a date, so only the other order
    // fits; 0xFFFF would have month 15.
    bytes.replace(ff::kDateWritten, c.stamp.size(), c.stamp);
    dir_.Write("net/1.msg", bytes);
    FidoMsgBase& b = Open();
    b.SeekFirst(1);
    b.ReadHeader();
    EXPECT_EQ(b.GetDate(), c.date);
    EXPECT_EQ(b.GetTime(), c.time);
  }
}

TEST_F(FidoFolder, ADateFieldInNoKnownFormReadsAsTheMarkerDate) {
  // Nineteen blanks fill the date field and the stamp is zero, so neither source gives a date. The
  // result has minute 76, which no real time can have.
  dir_.Write("net/1.msg", MessageFile("x\r", 0, std::string(19, ' ')));
  FidoMsgBase& b = Open();
  b.SeekFirst(1);
  b.ReadHeader();
  EXPECT_EQ(b.GetDate(), "09-06-89");
  EXPECT_EQ(b.GetTime(), "19:76");
}

TEST_F(FidoFolder, LastReadWordsPerUserRecord) {
  dir_.Write("net/LastRead", std::string("\x05\x00\x06\x00", 4));
  FidoMsgBase& b = Open();
  EXPECT_EQ(b.GetLastRead(1), 6);
  EXPECT_EQ(b.GetLastRead(3), 0);
  // Writing word 3 extends the file from 4 to 8 bytes with word 2 as zero. Only the low 16 bits
  // are kept, so 0x1000A reads back as 10.
  b.SetLastRead(3, 0x1000A);
  EXPECT_EQ(dir_.Read("net/LastRead"), std::string("\x05\x00\x06\x00\x00\x00\x0A\x00", 8));
  EXPECT_EQ(b.GetLastRead(3), 10);
  EXPECT_EQ(b.GetLastRead(-1), 0);

  // The file is replaced under the open backend, so the values must come from disk on each call.
  // Word 2 has just one byte and reads as 0, not 7.
  dir_.Write("net/LastRead", std::string("\x05\x00\x06\x00\x07", 5));  // odd length
  EXPECT_EQ(b.GetLastRead(2), 0);
  EXPECT_EQ(b.GetLastRead(1), 6);
}

TEST_F(FidoFolder, MessagesAreFoundAndDeletedWhateverTheCaseOfTheirNames) {
  dir_.Write("net/3.MSG", MessageFile("text\r"));
  FidoMsgBase& b = Open();
  b.SeekFirst(1);
  ASSERT_EQ(b.GetMsgNumber(), 3);
  b.ReadHeader();
  EXPECT_EQ(b.GetSubject(), "Subject");
  EXPECT_EQ(b.DeleteMessage(), 0);
  EXPECT_FALSE(dir_.Has("net/3.MSG"));
  EXPECT_TRUE(b.IsDeleted());
  // The first deletion also takes the message out of reach of the second, which reports the
  // missing file instead of success.
  EXPECT_EQ(b.DeleteMessage(), dos::kFileNotFound);
}

TEST_F(FidoFolder, AMessageRemovedSinceTheScanReadsAsDeletedAndIsNotMadeAgain) {
  dir_.Write("net/2.msg", MessageFile("text\r"));
  FidoMsgBase& b = Open();
  b.SeekFirst(1);
  ASSERT_EQ(b.GetMsgNumber(), 2);
  // The backend still counts number 2 as present. Reading must open the file without creating it,
  // or the deleted message would come back empty.
  std::filesystem::remove(dir_ / "net/2.msg");
  b.ReadHeader();
  EXPECT_EQ(b.GetToName(), "");
  EXPECT_TRUE(b.IsDeleted());
  EXPECT_EQ(Names(), std::vector<std::string>{});
  // The read found nothing, and the last status says why.
  EXPECT_EQ(b.LastStatus().Code(), dos::kFileNotFound);
  EXPECT_EQ(b.LastStatus().Path(), dir_ / "net/2.msg");
}

TEST_F(FidoFolder, AHeaderReadAfterAFailedOneLeavesTheStatusOk) {
  dir_.Write("net/1.msg", MessageFile("text\r"));
  FidoMsgBase& b = Open();
  // Positioning accepts a number that has no file; the error appears only when the header is read,
  // and the next good read must clear it.
  b.SetMsgPos(2);
  b.ReadHeader();
  ASSERT_EQ(b.LastStatus().Code(), dos::kFileNotFound);
  b.SetMsgPos(1);
  b.ReadHeader();
  EXPECT_TRUE(b.LastStatus().Ok()) << b.LastStatus().Message();
  EXPECT_EQ(b.GetSubject(), "Subject");
}

TEST_F(FidoFolder, OpeningAMissingFolderFails) {
  FidoMsgBase b;
  b.SetAreaPath(dir_ / "missing");
  EXPECT_FALSE(b.BaseExists());
  EXPECT_EQ(b.OpenBase(), 500);
  // The failed open leaves the object usable: with the same path, creating the folder is enough
  // for the next open to succeed.
  EXPECT_EQ(b.CreateBase(200, 10), 0);
  EXPECT_TRUE(dir_.Has("missing"));
  EXPECT_EQ(b.OpenBase(), 0);
}

}  // namespace
}  // namespace msgbase
