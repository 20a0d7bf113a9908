// Files another program wrote: index records it left past the message count, the UMSGIDs a
// base runs out of, a text longer than this backend's first buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/squish/squish_test_base.h"

namespace msgbase::squish {
namespace {

class SquishPeerFilesTest : public SquishBaseTest {
 protected:
  void SetUp() override {
    SquishBaseTest::SetUp();
    for (const char* from : {"A", "B"}) ASSERT_EQ(Store("Bob", "text\r", from), 0);
    base_.CloseBase();
  }

  // The record a deleting program leaves after the live ones: offset 0, UMSGID and hash blank.
  void AppendBlankIndexRecord() const {
    std::string record(kIndexRecordSize, '\0');
    PutU32(record, 4, kBlankUmsgid);
    PutU32(record, 8, kBlankUmsgid);
    Write(".sqi", Read(".sqi") + record);
  }
};

TEST_F(SquishPeerFilesTest, IndexRecordsPastTheMessageCountAreNoMessages) {
  AppendBlankIndexRecord();
  AppendBlankIndexRecord();
  SquishMsgBase base;
  base.SetAreaPath(AreaText());
  ASSERT_EQ(base.OpenBase(), 0);
  EXPECT_EQ(base.GetMsgCount(), 2);
  EXPECT_EQ(Senders(base), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(SquishProbe::GetMaxUmsgid(base), 2u);

  ASSERT_EQ(Store(base, "All", "new\r", "C"), 0);
  EXPECT_EQ(base.GetMsgNumber(), 3);
  base.CloseBase();
  // The header counts the records in use and its next UMSGID lies above them all.
  const std::string sqd = Read(".sqd");
  const std::string sqi = Read(".sqi");
  EXPECT_EQ(U32At(sqd, kBaseNumMsgsOffset), 3u);
  EXPECT_EQ(U32At(sqd, kBaseNextUmsgidOffset), 4u);
  ASSERT_EQ(sqi.size(), 3 * kIndexRecordSize);
  EXPECT_EQ(U32At(sqi, 2 * kIndexRecordSize + 4), 3u);
}

TEST_F(SquishPeerFilesTest, ABaseThatGaveItsLastUmsgidRefusesTheStore) {
  struct Case {
    const char* name;
    uint32_t nextUmsgid;  // in the header
    uint32_t lastUmsgid;  // of the second index record
  };
  for (const Case& c : {Case{"next is the blank", kBlankUmsgid, 2},
                        Case{"next wrapped to 0 above the highest", 0, kBlankUmsgid - 1},
                        Case{"a record holds the highest", 3, kBlankUmsgid - 1},
                        Case{"a record holds the blank", 3, kBlankUmsgid}}) {
    SCOPED_TRACE(c.name);
    Patch32(".sqd", kBaseNextUmsgidOffset, c.nextUmsgid);
    Patch32(".sqi", kIndexRecordSize + 4, c.lastUmsgid);
    const std::string sqd = Read(".sqd");
    const std::string sqi = Read(".sqi");
    SquishMsgBase base;
    base.SetAreaPath(AreaText());
    ASSERT_EQ(base.OpenBase(), 0);
    EXPECT_EQ(Store(base, "All", "new\r", "C"), kNoUmsgidLeft);
    EXPECT_NE(base.LastStatus().Path().find("base.sqd"), std::string::npos);
    EXPECT_EQ(base.GetMsgCount(), 2);
    base.CloseBase();
    const std::string after = Read(".sqd");
    EXPECT_EQ(after.size(), sqd.size());
    EXPECT_EQ(U32At(after, kBaseNumMsgsOffset), 2u);
    EXPECT_GE(U32At(after, kBaseNextUmsgidOffset), 2u);  // never below the count
    EXPECT_EQ(Read(".sqi"), sqi);
  }
}

TEST_F(SquishPeerFilesTest, ALongTextAnotherProgramWroteIsReadWhole) {
  // The second message's frame is rewritten with a text of 40,005 bytes and its NUL, the frame
  // and message lengths counting them, the way a peer stores it at the end of the file.
  std::string text;
  for (size_t i = 0; text.size() < 40005; ++i) text += "line " + std::to_string(i) + "\r";
  text.resize(40005);
  const uint32_t frame = FrameOffset(2);
  std::string sqd = Read(".sqd").substr(0, frame + kFrameHeaderSize + kXmsgSize);
  sqd += text + '\0';
  const uint32_t length = static_cast<uint32_t>(kXmsgSize + text.size() + 1);
  PutU32(sqd, frame + kFrameLengthOffset, length);
  PutU32(sqd, frame + kFrameMsgLengthOffset, length);
  PutU32(sqd, frame + kFrameControlLengthOffset, 0);
  PutU32(sqd, kBaseEndFrameOffset, static_cast<uint32_t>(sqd.size()));
  Write(".sqd", sqd);

  SquishMsgBase base;
  base.SetAreaPath(AreaText());
  ASSERT_EQ(base.OpenBase(), 0);
  base.SeekFirst(2);
  base.ReadHeader();
  EXPECT_EQ(ReadAllText(base), text);
}

}  // namespace
}  // namespace msgbase::squish
