// End to end: the report of a run posted into RA's message areas, read back with msgtool.
#include "pelk/report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;
using testdata::RunResult;

std::string Padded(const std::string& name) { return name + std::string(40 - name.size(), ' '); }

// The report's text as msgtool's JSON carries it: the lines of each file's block.
std::string Blocks(const std::vector<std::string>& files, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& file : files) {
    text += Padded(file) + "Area: UTILS\\n" + std::string(64, '-') + "\\n";
    for (const std::string& line : lines) text += line + "\\n";
    text += "\\n";
  }
  return text;
}

constexpr const char* kJamAttributes = "\"local\",\"private\",\"exportpending\"";
constexpr const char* kHudsonAttributes = "\"local\",\"private\"";

// One report as msgtool's JSON shows it (the sender's α in UTF-8).
std::string ReportJson(int number, const std::string& text,
                       const std::string& attributes = kJamAttributes) {
  return "{\"number\":" + std::to_string(number) +
         ",\"from\":\"PELK ver. 1.2\xCE\xB1\",\"to\":\"Sysop of This BBS\","
         "\"subject\":\"Files received for processing\",\"date\":\"03-05-26\","
         "\"time\":\"09:05\",\"datetime\":\"2026-03-05T09:05:00\",\"orig\":\"0:0/0\","
         "\"dest\":\"0:0/0\","
         "\"attributes\":[" +
         attributes + "],\"replyto\":0,\"firstreply\":0,\"nextreply\":0,\"text\":\"" + text +
         "\"}\n";
}

// A BBS whose echo UTILS files into area 12, with the report going to message area 5 for
// "Sysop of This BBS"; each test says what area 5 is.
class ReportBbs {
 public:
  ReportBbs() {
    bbs.AddLink("2:280/2", "secret", "Jan Two");
    bbs.AddFileArea(12);
    for (const char* kind : {"IDX", "HDR", "TXT"})
      std::filesystem::create_directories(bbs.FileBaseDir() + kind);
    bbs.AddEcho("UTILS 12");
    bbs.SetDirective("!TICKET", "5 Sysop of This BBS");
  }

  void AddReceived(const std::string& file, const std::vector<std::string>& descLines) {
    std::vector<std::string> ticket = {"Area UTILS", "File " + file, "From 2:280/2", "Pw secret"};
    for (const std::string& line : descLines) ticket.push_back("Ldesc " + line);
    bbs.AddFile(file, "contents of " + file);
    bbs.AddTicket(file.substr(0, file.find('.')) + ".TIC", ticket);
  }

  RunResult Run() {
    bbs.WriteAll();
    return bbs.RunPelk();
  }

  // msgtool's answer, or a failure naming what went wrong.
  std::string Tool(const std::vector<std::string>& args) {
    const RunResult r = bbs.Run("msgtool", args);
    return r.exitCode == 0 ? r.out
                           : "msgtool failed (" + std::to_string(r.exitCode) + "): " + r.err;
  }

  BbsFixture bbs;
};

// Each kind of area RA keeps its messages in, its folder not made yet: a JAM base, and a Hudson
// board (area 5 is the third record of MESSAGES.RA, so board 3).
TEST(ReportTest, PostedIntoAJamAreaOrAHudsonBoard) {
  struct Row {
    const char* what;
    std::function<std::string(BbsFixture&)> setup;  // gives the area as msgtool names it
    const char* attributes;
  };
  const std::vector<Row> rows = {
      {"JAM",
       [](BbsFixture& bbs) {
         bbs.AddMsgAreaRecord({5, "Reports", 0x80, bbs.SystemPath("ra/jam/new/reports")});
         return "J" + bbs.SystemPath("ra/jam/new/reports");
       },
       kJamAttributes},
      {"Hudson",
       [](BbsFixture& bbs) {
         bbs.AddMsgArea(1);
         bbs.AddMsgArea(2);
         bbs.AddMsgArea(5);
         std::filesystem::remove_all(bbs.MsgBaseDir());
         return "H003" + bbs.SystemPath("ra/msgbase/");
       },
       kHudsonAttributes},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ReportBbs b;
    const std::string area = row.setup(b.bbs);
    b.AddReceived("FOO.ZIP", {"first line", std::string(128, 'x')});
    b.AddReceived("LONGNAME.ARJ", {});
    const RunResult r = b.Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(b.Tool({"list", area, "--json"}),
              ReportJson(1,
                         Blocks({"FOO.ZIP"}, {"first line", std::string(80, 'x')}) +
                             Blocks({"LONGNAME.ARJ"}, {}),
                         row.attributes));
  }
}

// 40 files of 3 description lines: 25 blocks of 6 lines fill the 150 lines of one report, the
// 26th block starts the second, which the end of the run posts.
TEST(ReportTest, AFullReportIsPostedBeforeTheBlockThatDoesNotFit) {
  ReportBbs b;
  b.bbs.AddMsgArea(5, true);
  std::vector<std::string> files;
  for (int i = 1; i <= 40; ++i) {
    files.push_back("FILE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ZIP");
    b.AddReceived(files.back(), {"one", "two", "three"});
  }
  const RunResult r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = {"one", "two", "three"};
  EXPECT_EQ(b.Tool({"list", "J" + b.bbs.SystemPath("ra/jam/area5"), "--json"}),
            ReportJson(1, Blocks({files.begin(), files.begin() + 25}, lines)) +
                ReportJson(2, Blocks({files.begin() + 25, files.end()}, lines)));
}

// A report that cannot be posted ends nothing: the run goes on to its end, logs the failure,
// says it on standard error and exits with 74; its lines wait in PELK.JNL, and the next run that
// can post posts them, once.
TEST(ReportTest, AReportThatCannotBePostedWaitsForTheNextRun) {
  struct Row {
    const char* what;
    std::function<std::string(BbsFixture&)> setup;  // gives the failure
    std::function<std::string(BbsFixture&)> repair;  // gives the area as msgtool names it
  };
  const std::vector<Row> rows = {
      {"a JAM base below a file, where no folder can be made",
       [](BbsFixture& bbs) {
         const std::string base = bbs.SystemPath("ra/FILES.RA/reports");
         bbs.AddMsgAreaRecord({5, "Reports", 0x80, base});
         return "cannot open message area 5 (J" + base + "): create " + base +
                ".jlr: error 3 (path not found)";
       },
       [](BbsFixture& bbs) {
         bbs.AddMsgAreaRecord({5, "Reports", 0x80, bbs.SystemPath("ra/jam/reports")});
         return "J" + bbs.SystemPath("ra/jam/reports");
       }},
      {"no area 5 in MESSAGES.RA",
       [](BbsFixture& bbs) {
         bbs.AddMsgArea(4);
         return std::string("no message area 5 in MESSAGES.RA");
       },
       [](BbsFixture& bbs) {
         bbs.AddMsgArea(5, true);
         return "J" + bbs.SystemPath("ra/jam/area5");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ReportBbs b;
    const std::string failure = "Report not posted: " + row.setup(b.bbs) +
                                "; its lines wait for the next run";
    b.AddReceived("FOO.ZIP", {"first line"});
    RunResult r = b.Run();
    EXPECT_EQ(r.exitCode, 74);
    EXPECT_EQ(r.err, "pelk: " + failure + "\n");
    int logged = 0;
    for (const std::string& line : b.bbs.LogLines()) logged += line.find("!! " + failure) == 16;
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(BbsFixture::List(b.bbs.FileAreaDir(12)), std::vector<std::string>{"FOO.ZIP"});
    EXPECT_TRUE(BbsFixture::Exists(b.bbs.HostPath("PELK.JNL")));

    // Still broken: the lines wait on; then mended, with a file received meanwhile.
    r = b.Run();
    EXPECT_EQ(r.exitCode, 74);
    b.bbs.ClearMsgAreas();
    const std::string area = row.repair(b.bbs);
    b.AddReceived("BAR.ZIP", {});
    r = b.Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string posted =
        ReportJson(1, Blocks({"FOO.ZIP"}, {"first line"}) + Blocks({"BAR.ZIP"}, {}));
    EXPECT_EQ(b.Tool({"list", area, "--json"}), posted);
    // The next run finds that report stored and posts none of its blocks again.
    ASSERT_EQ(b.Run().exitCode, 0);
    EXPECT_EQ(b.Tool({"list", area, "--json"}), posted + ReportJson(2, ""));
  }
}

// A report that fills up during the scan and cannot be posted stops the posting for the run:
// one failure, logged and on standard error; every block waits for the next run.
TEST(ReportTest, AFailureWhileTheLogIsOpenIsLoggedOnce) {
  ReportBbs b;
  const std::string base = b.bbs.SystemPath("ra/FILES.RA/reports");
  b.bbs.AddMsgAreaRecord({5, "Reports", 0x80, base});
  for (int i = 10; i < 36; ++i) b.AddReceived("FILE" + std::to_string(i) + ".ZIP", {"a", "b", "c"});
  const RunResult r = b.Run();
  EXPECT_EQ(r.exitCode, 74);
  const std::string warning = "Report not posted: cannot open message area 5 (J" + base +
                              "): create " + base + ".jlr: error 3 (path not found); its lines "
                              "wait for the next run";
  EXPECT_EQ(r.err, "pelk: " + warning + "\n");
  int logged = 0;
  for (const std::string& line : b.bbs.LogLines()) logged += line.find("!! " + warning) == 16;
  EXPECT_EQ(logged, 1);
}

TEST(ReportTest, TheFolderOfEachKindOfArea) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"H003C:\\RA\\MSGBASE\\", "C:\\RA\\MSGBASE\\"},
      {"h 12/srv/bbs/msgbase/", "/srv/bbs/msgbase/"},
      {"H00", ""},
      {"JC:\\RA\\JAM\\REPORTS", "C:\\RA\\JAM\\"},
      {"j/srv/bbs/jam/reports", "/srv/bbs/jam/"},
      {"JREPORTS", ""},
      {"F/srv/bbs/netmail/", "/srv/bbs/netmail/"},
      {"S/srv/bbs/squish/reports", "/srv/bbs/squish/reports"},
      {"", ""},
  };
  for (const auto& [id, folder] : cases) EXPECT_EQ(ReportAreaFolder(id), folder) << id;
}

}  // namespace
}  // namespace pelk
