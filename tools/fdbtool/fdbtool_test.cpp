// fdbtool over file databases written by pelk's own writer and encoders, sound and damaged: what
// the reader decodes, what the check reports, and what the program prints and answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/test_dir.h"
#include "fidoutil/date_time.h"
#include "pelk/file_base.h"
#include "pelk/file_base_record.h"
#include "pelk/log.h"
#include "pelk/screen.h"
#include "tools/fdbtool/fdb_area.h"
#include "tools/fdbtool/fdb_check.h"
#include "tools/fdbtool/fdb_records.h"

// POSIX leaves this declaration to the program; Tool passes it on so that fdbtool runs in the
// environment of the test.
extern char** environ;

namespace fdbtool {
namespace {

// Month, day, hour, minute and second all have one digit, so the listings show whether each is
// padded to two.
const uint32_t kImportTime = fido::PackTime({2026, 3, 5, 9, 5, 6});

// CRC, tag and time are the same for every entry, so the expected listings can spell them out.
pelk::FileBaseEntry Entry(const std::string& name, uint32_t size, uint32_t descOffset) {
  pelk::FileBaseEntry e;
  e.fileName = name;
  e.size = size;
  e.crc = 0x1A2B3C4D;
  e.areaTag = "UTILS";
  e.importTime = kImportTime;
  e.descriptionOffset = descOffset;
  return e;
}

// Lives in this namespace, not in pelk, so the comparison inside EXPECT_EQ would not find it by
// argument-dependent lookup. That is why the test writes a == b within EXPECT_TRUE.
bool operator==(const pelk::FileBaseEntry& a, const pelk::FileBaseEntry& b) {
  return a.fileName == b.fileName && a.size == b.size && a.crc == b.crc && a.areaTag == b.areaTag &&
         a.importTime == b.importTime && a.descriptionOffset == b.descriptionOffset;
}

// The entries reach for the limits of the fields: a name of 12 characters, the largest 32-bit size
// and time, and a tag of 35 characters. The four bytes of the offset 0x01020304 all differ, so a
// wrong byte order would show.
TEST(FdbRecords, DecodingGivesBackWhatPelkEncoded) {
  const std::vector<pelk::FileBaseEntry> entries = {
      Entry("FOO.ZIP", 1234, 0),
      Entry("TWELVE12.ZIP", 0xFFFFFFFF, 0x01020304),
      {"A", 0, 0, std::string(35, 'T'), 0xFFFFFFFF, 7},
  };
  for (const pelk::FileBaseEntry& e : entries) {
    SCOPED_TRACE(e.fileName);
    EXPECT_TRUE(DecodeHeaderRecord(pelk::EncodeHeaderRecord(e)) == e);
    const IndexEntry index = DecodeIndexRecord(pelk::EncodeIndexRecord(e));
    EXPECT_EQ(index.fileName, e.fileName);
    EXPECT_EQ(index.importTime, e.importTime);
    EXPECT_EQ(index.descriptionOffset, e.descriptionOffset);
  }
}

TEST(FdbRecords, ALengthByteBeyondTheFieldAndAShortRecordStayInside) {
  std::string header = pelk::EncodeHeaderRecord(Entry("FOO.ZIP", 5, 9));
  // The first byte is the length of the name. 200 is more than the field holds, so the name must
  // come back cut to the field's width.
  header[0] = static_cast<char>(200);
  EXPECT_EQ(DecodeHeaderRecord(header).fileName.size(), pelk::kFdbNameLength);
  // The name field takes bytes 0 to 12 and the size bytes 13 to 16, so 20 bytes still hold the
  // whole size, while the description offset lies beyond the cut and reads as zero.
  const pelk::FileBaseEntry cut = DecodeHeaderRecord(header.substr(0, 20));
  EXPECT_EQ(cut.size, 5u);
  EXPECT_EQ(cut.descriptionOffset, 0u);
}

// A database folder with the three subfolders, and area 12 written into it record by record.
class FdbArea12 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* kind : {"IDX", "HDR", "TXT"})
      dir_.Write(std::string("fdb/") + kind + "/.keep", "");
  }
  std::string Fdb() const { return dir_ / "fdb/"; }

  // Two files with descriptions, as pelk's encoders lay them out.
  void WriteSoundArea() {
    // The first description takes 25 bytes: 11 and 9 characters, two CR LF pairs and the NUL. The
    // second one therefore starts at 25, the offset that the tests below expect in messages.
    const std::string first = pelk::EncodeDescription({"Foo utility", "version 2"});
    const std::string second = pelk::EncodeDescription({});
    header_ = pelk::EncodeHeaderRecord(Entry("FOO.ZIP", 11, 0)) +
              pelk::EncodeHeaderRecord(Entry("BAR.ZIP", 3, static_cast<uint32_t>(first.size())));
    index_ = pelk::EncodeIndexRecord(Entry("FOO.ZIP", 11, 0)) +
             pelk::EncodeIndexRecord(Entry("BAR.ZIP", 3, static_cast<uint32_t>(first.size())));
    text_ = first + second;
    Flush();
    // The contents are 11 and 3 bytes long, as recorded. The second name is in lower case on disk,
    // so a sound result also shows that the file is found whatever its case.
    dir_.Write("files/FOO.ZIP", "hello world");
    dir_.Write("files/bar.zip", "bar");
  }
  // Tests edit the three strings and then call this; until then the reader still sees the earlier
  // files.
  void Flush() {
    dir_.Write("fdb/HDR/FDB12.HDR", header_);
    dir_.Write("fdb/IDX/FDB12.IDX", index_);
    dir_.Write("fdb/TXT/FDB12.TXT", text_);
  }
  // Reads the area from disk again on every call, so changed strings count only after Flush.
  std::vector<std::string> Problems(bool withFiles = false) {
    return CheckFdbArea(ReadFdbArea(Fdb(), 12),
                        withFiles ? std::optional<std::string>(dir_ / "files") : std::nullopt);
  }

  dos::TestDir dir_;
  std::string header_, index_, text_;
};

// Goes through pelk's real writer rather than the encoders alone. The third call names the first
// file again in lower case and must take over its record, which leaves two records with the new
// name, CRC and description in first place.
TEST_F(FdbArea12, ReadsWhatPelkWroteAndFindsNothingWrong) {
  pelk::Screen screen;
  pelk::Log log(screen);
  log.Open(dir_ / "PELK.LOG");  // the writer logs the files it creates
  pelk::FileBase writer(log, screen);
  writer.AddToFileBase(Fdb(), 12, "FOO.ZIP", 11, "UTILS", 0xDEADBEEF, {"Foo utility", "v2"});
  writer.AddToFileBase(Fdb(), 12, "BAR.ZIP", 3, "UTILS", 1, {});
  writer.AddToFileBase(Fdb(), 12, "foo.zip", 11, "UTILS", 2, {"Foo again"});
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
  // The free slot goes in front of both files, so header and index records still pair up, now as
  // records 2 and 3. The text file stays as it is because the offsets in the records have not
  // changed.
  header_.insert(0, pelk::EncodeHeaderRecord(Entry("", 0, 0)));
  index_.insert(0, pelk::EncodeIndexRecord(Entry("", 0, 0)));
  Flush();
  const FdbArea area = ReadFdbArea(Fdb(), 12);
  ASSERT_EQ(area.records.size(), 2u);
  EXPECT_EQ(area.records[0].number, 2u);
  EXPECT_EQ(area.records[0].descriptionLines,
            (std::vector<std::string>{"Foo utility", "version 2"}));
  EXPECT_TRUE(Problems(true).empty());
}

TEST_F(FdbArea12, EachKindOfDamageIsReportedWithTheRecordAndWhatIsWrong) {
  // Each case damages a sound area through raw byte positions. Records are 194 bytes in the header
  // file and 41 in the index file, so h[194 + 170] is the low byte of the second header's offset
  // and i[41 + 37] that of the second index record.
  struct Case {
    const char* what;
    void (*damage)(std::string& header, std::string& index, std::string& text);
    // One change can count twice: moving a header's offset or changing its name also makes it
    // disagree with its index record.
    size_t count;          // problems found
    const char* expected;  // a part of one of them
  };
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
       "FDB12.IDX: 1 records beyond the last header record"},
      {"size differs from the file", [](std::string& h, std::string&, std::string&) { h[13] = 12; },
       1, "record 1 (FOO.ZIP): size 12, the file has 11 bytes"},
      {"a name that leads out of the folder",
       [](std::string& h, std::string& i, std::string&) {
         // The length 8 cuts the literal to the length byte 7 and the characters ../x.ZI, exactly
         // as many bytes as they replace, so the later fields stay in place. The index gets the
         // same name, which leaves the file name as the only problem.
         h.replace(0, 8, std::string("\x07../x.ZIP", 8));
         i.replace(0, 8, std::string("\x07../x.ZIP", 8));
       },
       1, "record 1 (../x.ZI): not a plain file name"},
      {"file missing", [](std::string& h, std::string&, std::string&) { h[194 + 1] = 'Q'; }, 2,
       "QAR.ZIP is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the strings and files for each case; otherwise the damage of earlier cases would
    // add to the count.
    WriteSoundArea();
    c.damage(header_, index_, text_);
    Flush();
    const std::vector<std::string> problems = Problems(true);
    EXPECT_EQ(problems.size(), c.count) << ::testing::PrintToString(problems);
    // Looks for the expected part in any of the lines, so a case with two problems does not depend
    // on their order.
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.find(c.expected) != p.npos;
    })) << ::testing::PrintToString(problems);
  }
}

TEST_F(FdbArea12, ADescriptionLongerThanAnyPelkWritesIsNotReadWhole) {
  WriteSoundArea();
  // The text is 65546 bytes without a NUL or a line end. The reader stops after 65536 of them and
  // gives them back as a single line.
  text_ = std::string(kMaxDescriptionBytes + 10, 'x');
  Flush();
  const FdbArea area = ReadFdbArea(Fdb(), 12);
  EXPECT_EQ(area.records[0].description, DescriptionState::kUnterminated);
  EXPECT_EQ(area.records[0].descriptionLines[0].size(), kMaxDescriptionBytes);
}

struct ToolRun {
  // Stays -1 when the program could not be started, and is also -1 when a signal ended it.
  int code = -1;
  std::string out;
  std::string err;
};

class FdbTool : public FdbArea12 {
 protected:
  // Runs the built fdbtool as a child process with stdout and stderr sent to files in the test
  // folder, then reads both back.
  ToolRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(PELK_BIN_DIR) + "/fdbtool");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const std::string out = dir_ / "stdout", err = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      // The output files are complete only once the child has ended, so the wait must come before
      // they are read.
      waitpid(pid, &status, 0);
      run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = dir_.Read("stdout");
    run.err = dir_.Read("stderr");
    return run;
  }
};

// Fixes both formats to the character. The second file has no description: its row ends right
// after the last gap, with two blanks, and its JSON list is empty.
TEST_F(FdbTool, ListShowsEachFileAsATableAndAsJson) {
  WriteSoundArea();
  ToolRun text = Tool({"list", Fdb(), "12"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.out,
            "Area 12: 2 files\n"
            "FOO.ZIP              11  03-05-26  1a2b3c4d  Foo utility\n"
            "                                             version 2\n"
            "BAR.ZIP               3  03-05-26  1a2b3c4d  \n");
  ToolRun json = Tool({"list", Fdb(), "12", "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"area\": 12, \"files\": [\n"
            "  {\"record\": 1, \"name\": \"FOO.ZIP\", \"size\": 11, \"date\": \"2026-03-05 "
            "09:05:06\", \"crc\": \"1a2b3c4d\", \"tag\": \"UTILS\", \"description\": [\"Foo "
            "utility\", \"version 2\"]},\n"
            "  {\"record\": 2, \"name\": \"BAR.ZIP\", \"size\": 3, \"date\": \"2026-03-05 "
            "09:05:06\", \"crc\": \"1a2b3c4d\", \"tag\": \"UTILS\", \"description\": []}\n"
            "]}\n");
}

TEST_F(FdbTool, ControlCharactersOfADescriptionDoNotReachTheTerminal) {
  WriteSoundArea();
  // FOO.ZIP's record points at offset 0 and so gets the new description. BAR.ZIP's offset 25 now
  // falls inside the old first text, which this test does not look at.
  text_ = pelk::EncodeDescription({"\x1b[31mRed\x7f"}) + text_;
  Flush();
  ToolRun text = Tool({"list", Fdb(), "12"});
  EXPECT_NE(text.out.find("1a2b3c4d  ^[[31mRed^?\n"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  ToolRun json = Tool({"list", Fdb(), "12", "--json"});
  EXPECT_NE(json.out.find("\"description\": [\"\\u001b[31mRed"), std::string::npos) << json.out;
}

// The same area is checked twice, first sound and with its files, then with the closing NUL of the
// last description overwritten, which turns the exit status from 0 to 1.
TEST_F(FdbTool, CheckAnswersOneWhenItFindsProblems) {
  WriteSoundArea();
  ToolRun sound = Tool({"check", Fdb(), "12", "--files", dir_ / "files"});
  EXPECT_EQ(sound.code, 0);
  EXPECT_EQ(sound.out, "2 files, 0 problems\n");
  text_.back() = 'x';
  Flush();
  ToolRun damaged = Tool({"check", Fdb(), "12"});
  EXPECT_EQ(damaged.code, 1);
  EXPECT_NE(damaged.out.find("description at 25 has no end"), std::string::npos);
  EXPECT_NE(damaged.out.find("2 files, 1 problems\n"), std::string::npos);
}

// Mistakes in the command line answer 1, while the area without files answers 2, the DOS error of
// the header file, which the reader opens first.
TEST_F(FdbTool, UsageErrorsAndAMissingAreaSayWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* err;
  } cases[] = {
      {{"list", "fdb"}, 1, "fdbtool: expected list or check, FDBDIR and AREA"},
      {{"list", "fdb", "0"}, 1, "AREA must be a number from 1 to 65535, not 0"},
      {{"list", "fdb", "12x"}, 1, "not 12x"},
      {{"check", "fdb", "12", "--json"}, 1, "--json belongs to list"},
      {{"list", "fdb", "12", "--files", "x"}, 1, "--files belongs to check"},
      {{"check", "fdb", "12", "--files"}, 1, "--files needs the area's folder"},
      {{"list", "fdb", "12", "--all"}, 1, "unknown option --all"},
      {{"list", "fdb/", "13"}, 2, "HDR/FDB13.HDR: error 2 (file not found)"},
  };
  WriteSoundArea();
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // The table gives the folder relative to the test folder, whose path is known only at run
    // time.
    if (args.size() > 1) args[1] = dir_ / args[1];
    ToolRun run = Tool(args);
    EXPECT_EQ(run.code, c.code) << c.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  ToolRun help = Tool({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage: fdbtool list FDBDIR AREA [--json]"), std::string::npos);
}

}  // namespace
}  // namespace fdbtool
