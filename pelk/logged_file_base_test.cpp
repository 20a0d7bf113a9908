/*
 * Adds entries to a real file database in the fixture's folder and checks what the log and the
 * screen say about it, then checks the error raised when the database's folders are missing.
 */
#include "pelk/logged_file_base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/fsops.h"
#include "testdata/fixture.h"

namespace pelk {
namespace {

using testdata::BbsFixture;

class LoggedFileBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FIDO_CLOCK", BbsFixture::kDefaultClock, 1);
    screen_.DrawScreen();
    log_.Open(bbs_.HostPath("PELK.LOG"));
  }
  void TearDown() override { unsetenv("FIDO_CLOCK"); }

  void MakeFolders() {
    for (const char* kind : {"IDX", "HDR", "TXT"}) {
      ASSERT_EQ(dos::MakeDir(bbs_.FileBaseDir() + kind).Code(), 0);
    }
  }
  void Add(const std::string& name) {
    fileBase_.AddToFileBase(bbs_.FileBaseDir(), 12, name, 1000, "UTILS", 0x1a2b3c4d, {"A file"});
  }
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> texts;
    // Drops "MM/DD/YY HH:MM: ", which is 8 + 1 + 5 + 2 = 16 characters. A shorter line, such as an
    // empty one, would make substr throw.
    for (const std::string& line : bbs_.LogLines()) texts.push_back(line.substr(16));
    return texts;
  }

  BbsFixture bbs_;
  Screen screen_;
  Log log_{screen_};
  // Must come after log_ and screen_, which it keeps references to.
  LoggedFileBase fileBase_{log_, screen_};
};

TEST_F(LoggedFileBaseTest, CreatedFilesAndReplacedEntriesAreLoggedAndShown) {
  MakeFolders();
  Add("README.TXT");
  const std::string dir = bbs_.FileBaseDir();
  EXPECT_EQ(LogTexts(),
            (std::vector<std::string>{"!! Created filebase file: " + dir + "IDX/FDB12.IDX",
                                      "!! Created filebase file: " + dir + "HDR/FDB12.HDR",
                                      "!! Created filebase file: " + dir + "TXT/FDB12.TXT"}));
  // Compares 35 characters only, as the folder's path can run past the space for the message.
  EXPECT_EQ(screen_.Row(18).substr(20, 35), ("Created filebase file " + dir).substr(0, 35));
  // Matches the entry README.TXT although the case differs, and the log names the old entry, not
  // the new file.
  Add("readme.txt");
  EXPECT_EQ(LogTexts().back(), "   ...replacing old file README.TXT");
  EXPECT_NE(screen_.Row(18).find("Replaced old file README.TXT"), std::string::npos);
}

TEST_F(LoggedFileBaseTest, AMissingFolderStopsTheRunWithTheFix) {
  try {
    Add("FOO.ZIP");
    FAIL() << "no error";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.Code(), dos::kPathNotFound);
    // The index is the first file to fail, so the error names it although all three folders are
    // missing.
    EXPECT_EQ(e.Path(), bbs_.FileBaseDir() + "IDX/FDB12.IDX");
    EXPECT_NE(std::string(e.what()).find("; make the folders IDX, HDR and TXT"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace pelk
