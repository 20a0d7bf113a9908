// Areas of the file database read whole and checked, as the writer leaves them and damaged.
#include "ra/file_base_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ra/file_base.h"
#include "ra/file_base_area_fixture.h"
#include "ra/file_base_check.h"

namespace ra {
namespace {

// The third import names FOO.ZIP again in lower case, so it takes over record 0 instead of adding
// a third: two records come back, the first with the new name, CRC and description. The file on
// disk keeps its upper-case name, so the empty problem list also needs a size lookup that ignores
// case.
TEST_F(FdbArea12, ReadsWhatTheWriterWroteAndFindsNothingWrong) {
  FileBase writer;
  writer.AddToFileBase(Fdb(), 12, "FOO.ZIP", 11, "UTILS", 0xDEADBEEF, {"Foo utility", "v2"});
  writer.AddToFileBase(Fdb(), 12, "BAR.ZIP", 3, "UTILS", 1, {});
  writer.AddToFileBase(Fdb(), 12, "foo.zip", 11, "UTILS", 2, {"Foo again"});
  // The contents are as long as the sizes recorded above, 11 and 3 bytes; any other length would
  // be reported.
  dir_.Write("files/FOO.ZIP", "hello world");
  dir_.Write("files/BAR.ZIP", "bar");

  const FdbArea area = ReadFdbArea(Fdb(), 12);
  ASSERT_EQ(area.records.size(), 2u);
  EXPECT_EQ(area.records[0].header.fileName, "foo.zip");
  EXPECT_EQ(area.records[0].header.crc, 2u);
  EXPECT_EQ(area.records[0].descriptionLines, std::vector<std::string>{"Foo again"});
  EXPECT_EQ(area.records[1].header.fileName, "BAR.ZIP");
  EXPECT_TRUE(area.records[1].descriptionLines.empty());
  EXPECT_EQ(CheckFdbArea(area, dir_ / "files"), std::vector<std::string>{});
}

TEST_F(FdbArea12, FreeSlotsAreLeftOutAndRecordsKeepTheirPositions) {
  WriteSoundArea();
  // An empty name marks a free slot. It goes in front of both files, which moves FOO.ZIP from
  // place 1 to place 2 in each and keeps header and index records paired.
  header_.insert(0, EncodeHeaderRecord(TestEntry("", 0, 0)));
  index_.insert(0, EncodeIndexRecord(TestEntry("", 0, 0)));
  Flush();
  const FdbArea area = ReadFdbArea(Fdb(), 12);
  ASSERT_EQ(area.records.size(), 2u);
  EXPECT_EQ(area.records[0].number, 2u);
  EXPECT_EQ(area.records[0].descriptionLines,
            (std::vector<std::string>{"Foo utility", "version 2"}));
  EXPECT_TRUE(Problems(true).empty());
}

// Every case starts again from the sound area, where FOO.ZIP's description takes bytes 0 to 24 and
// BAR.ZIP's begins at 25. The exact count matters as much as the text: it shows that one damage
// does not set off unrelated reports.
TEST_F(FdbArea12, EachKindOfDamageIsReportedWithTheRecordAndWhatIsWrong) {
  struct Case {
    const char* what;
    void (*damage)(std::string& header, std::string& index, std::string& text);
    size_t count;          // problems found
    const char* expected;  // a part of one of them
  };
  // The positions are record fields: 194 + 170 is the low byte of the second header record's
  // description offset, 41 + 37 the same in the second index record, 13 the low byte of a size.
  // Two cases count 2 because the changed header record also stops matching its index record.
  const Case cases[] = {
      {"offset past the end",
       [](std::string& h, std::string&, std::string&) { h[194 + 170] = 100; }, 2,
       "record 2 (BAR.ZIP): description at 100 lies past the end of"},
      {"description without its NUL",
       [](std::string&, std::string&, std::string& t) { t.back() = 'x'; }, 1,
       "record 2 (BAR.ZIP): description at 25 has no end"},
      {"index names another file", [](std::string&, std::string& i, std::string&) { i[1] = 'G'; },
       1, "record 1 (FOO.ZIP): the index record names GOO.ZIP"},
      {"index points elsewhere", [](std::string&, std::string& i, std::string&) { i[41 + 37] = 3; },
       1, "record 2 (BAR.ZIP): the index record's description is at 3, the header's at 25"},
      {"index record missing", [](std::string&, std::string& i, std::string&) { i.resize(41); }, 1,
       "record 2 (BAR.ZIP): no index record in"},
      {"bytes after the last header record",
       [](std::string& h, std::string&, std::string&) { h += "xyz"; }, 1,
       "FDB12.HDR: 3 bytes after the last whole record of 194"},
      {"index records beyond the headers",
       [](std::string&, std::string& i, std::string&) { i += i.substr(0, 41); }, 1,
       "FDB12.IDX: 1 record beyond the last header record"},
      {"size differs from the file", [](std::string& h, std::string&, std::string&) { h[13] = 12; },
       1, "record 1 (FOO.ZIP): size 12, the file has 11 bytes"},
      {"a name that leads out of the folder",
       [](std::string& h, std::string& i, std::string&) {
         // Both records get the same 8 bytes, a length of 7 and "../x.ZI" without the final P, so
         // the index still agrees and the name is the only problem.
         h.replace(0, 8, std::string("\x07../x.ZIP", 8));
         i.replace(0, 8, std::string("\x07../x.ZIP", 8));
       },
       1, "record 1 (../x.ZI): not a plain file name"},
      {"file missing", [](std::string& h, std::string&, std::string&) { h[194 + 1] = 'Q'; }, 2,
       "QAR.ZIP is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSoundArea();
    c.damage(header_, index_, text_);
    Flush();
    const std::vector<std::string> problems = Problems(true);
    EXPECT_EQ(problems.size(), c.count) << ::testing::PrintToString(problems);
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.find(c.expected) != p.npos;
    })) << ::testing::PrintToString(problems);
  }
}

TEST_F(FdbArea12, ADescriptionLongerThanAnyPelkWritesIsNotReadWhole) {
  WriteSoundArea();
  // No NUL comes within the bound, so reading from offset 0 stops there: one line of exactly
  // kMaxDescriptionBytes, without the 10 bytes beyond.
  text_ = std::string(kMaxDescriptionBytes + 10, 'x');
  Flush();
  const FdbArea area = ReadFdbArea(Fdb(), 12);
  EXPECT_EQ(area.records[0].description, DescriptionState::kUnterminated);
  EXPECT_EQ(area.records[0].descriptionLines[0].size(), kMaxDescriptionBytes);
}

}  // namespace
}  // namespace ra
