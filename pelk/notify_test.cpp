// End to end: the file-attach netmail a run writes for each link a file is forwarded to.
#include "pelk/notify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fidoutil/byte_codec.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using Names = std::vector<std::string>;

constexpr size_t kHeaderSize = 190;

// Links 2:280/2 (who sends the ticket), 2:280/3 and 2:280/4, all in the echo UTILS of area 12.
class FileAttachTest : public ::testing::Test {
 protected:
  FileAttachTest() {
    bbs_.AddLink("2:280/2", "secret", "Jan Two");
    link3_ = bbs_.AddLink("2:280/3", "pw3", "Jim Three");
    link4_ = bbs_.AddLink("2:280/4", "pw4", "Joe Four");
    bbs_.AddFileArea(12);
    for (const char* kind : {"IDX", "HDR", "TXT"})
      std::filesystem::create_directories(bbs_.FileBaseDir() + kind);
    bbs_.AddEcho("UTILS 12 @2:280/2 @2:280/3 @2:280/9 @2:280/4");
    bbs_.AddFile("FOO.ZIP", "hello");
    bbs_.AddTicket("FOO.TIC", {"Area UTILS", "File FOO.ZIP", "Desc Greeting", "From 2:280/2",
                               "Seenby 2:280/2", "Pw secret"});
  }

  BbsFixture bbs_;
  std::string link3_, link4_;
};

// The header as the mailer reads it: names, subject, the date field, the nodes and nets, the
// packed dates, date word first (written: the message's date and time; arrived: the clock,
// 09:05:07), no reply links, and the attribute word.
std::string ExpectedHeader(const std::string& to, uint16_t destNode, const std::string& subject) {
  fido::ByteWriter w;
  w.ZText("Pelk 2.0", 36);
  w.ZText(to, 36);
  w.ZText(subject, 72);
  w.ZText("05 Mar 26  09:05:00", 20);
  w.U16(0);  // times read
  w.U16(destNode);
  w.U16(1);  // origin node
  w.U16(0);  // cost
  w.U16(280);
  w.U16(280);
  w.U16(0x5C65);  // 2026-03-05
  w.U16(0x48A0);  // 09:05:00
  w.U16(0x5C65);
  w.U16(0x48A3);  // 09:05:07
  w.U16(0);  // reply to
  // Private, file attached, kill after sending, local, hold.
  w.U16(0x0001 | 0x0010 | 0x0080 | 0x0100 | 0x0200);
  w.U16(0);  // first reply
  return w.Take();
}

TEST_F(FileAttachTest, OneAttachPerLinkSentTo) {
  bbs_.WriteAll();
  const testdata::RunResult r = bbs_.RunPelk();
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // Nothing for the sender, who has seen the file, nor for 2:280/9, which is no !LINK. (The
  // tickets for the links get their own attaches at the end of the run.)
  Names forwarded;
  for (const std::string& name : BbsFixture::List(bbs_.NetmailDir())) {
    const std::string subject = BbsFixture::ReadFile(bbs_.NetmailDir() + name).substr(72, 72);
    if (subject.find("FOO.ZIP") != std::string::npos) forwarded.push_back(name);
  }
  ASSERT_EQ(forwarded, (Names{"1.msg", "2.msg"}));
  const std::string first = BbsFixture::ReadFile(bbs_.NetmailDir() + "1.msg");
  const std::string second = BbsFixture::ReadFile(bbs_.NetmailDir() + "2.msg");
  EXPECT_EQ(first.substr(0, kHeaderSize),
            ExpectedHeader("Jim Three", 3, bbs_.SystemPath("outbound/link2/FOO.ZIP")));
  EXPECT_EQ(first.substr(kHeaderSize), std::string("\x01INTL 2:280/3 2:280/1\r") + '\0');
  EXPECT_EQ(second.substr(0, kHeaderSize),
            ExpectedHeader("Joe Four", 4, bbs_.SystemPath("outbound/link3/FOO.ZIP")));
  EXPECT_EQ(second.substr(kHeaderSize), std::string("\x01INTL 2:280/4 2:280/1\r") + '\0');
  // Each attach names a file that is there to be sent.
  EXPECT_EQ(BbsFixture::ReadFile(link3_ + "FOO.ZIP"), "hello");
  EXPECT_EQ(BbsFixture::ReadFile(link4_ + "FOO.ZIP"), "hello");
}

// Without its attach the copy in the outbound would never be sent: the run stops and the ticket
// stays for the next run, with a line that says why (and, for a folder out of numbers, what to
// do).
TEST_F(FileAttachTest, ANetmailFolderThatTakesNoAttachStopsTheRun) {
  bbs_.WriteAll();
  const std::string netmail = bbs_.SystemPath("netmail/");
  {
    SCOPED_TRACE("missing");
    std::filesystem::remove(bbs_.NetmailDir());
    const testdata::RunResult r = bbs_.RunPelk();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, "pelk: write file attach into " + netmail + ": error 3 (path not found)\n");
    EXPECT_EQ(BbsFixture::List(bbs_.InboundDir()), (Names{"FOO.TIC", "FOO.ZIP"}));
  }
  {
    SCOPED_TRACE("out of numbers");
    std::filesystem::create_directory(bbs_.NetmailDir());
    std::ofstream(bbs_.NetmailDir() + "31999.msg", std::ios::binary)
        << std::string(kHeaderSize + 1, '\0');
    const testdata::RunResult r = bbs_.RunPelk();
    EXPECT_EQ(r.exitCode, 18);
    EXPECT_EQ(r.err, "pelk: write file attach into " + netmail +
                         ": error 18 (no more files); the netmail folder holds message 31999, "
                         "the last number: let the mailer send the attaches waiting there or "
                         "write flow files (!BSO), then run again\n");
    EXPECT_EQ(BbsFixture::List(bbs_.InboundDir()), (Names{"FOO.TIC", "FOO.ZIP"}));
    EXPECT_EQ(BbsFixture::List(bbs_.NetmailDir()), (Names{"31999.msg"}));
  }
}

}  // namespace
}  // namespace pelk
