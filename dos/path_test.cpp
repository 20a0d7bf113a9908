/*
 * Checks the path text helpers, then the mapping from DOS texts to host paths. Most mapping tests
 * write files beneath a TestDir, ask for them in another spelling and compare the answer with the
 * names on disk. Drive mappings, the last drive hint and the current folder belong to the whole
 * process, so a test that changes the environment or the folder puts it back before it ends.
 */
#include "dos/path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/scoped_env.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

TEST(PathText, SeparatorsAndParts) {
  // A text holding both separators counts as "\", since "/" is chosen only when no "\" occurs. The
  // empty text gains no separator, which would turn it into the root.
  struct Case {
    const char* path;
    char separator;
    const char* withSeparator;
    const char* directory;
    const char* name;
  } cases[] = {
      {"C:\\RA\\CONFIG.RA", '\\', "C:\\RA\\CONFIG.RA\\", "C:\\RA\\", "CONFIG.RA"},
      {"/srv/bbs/in", '/', "/srv/bbs/in/", "/srv/bbs/", "in"},
      {"/srv/bbs\\mixed", '\\', "/srv/bbs\\mixed\\", "/srv/bbs\\", "mixed"},
      {"C:FILES.BBS", '\\', "C:FILES.BBS\\", "C:", "FILES.BBS"},
      {"NAME", '\\', "NAME\\", "", "NAME"},
      {"dir/", '/', "dir/", "dir/", ""},
      {"", '\\', "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(SeparatorOf(c.path), c.separator);
    std::string text = c.path;
    AddSeparator(text);
    EXPECT_EQ(text, c.withSeparator);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(NamePart(c.path), c.name);
  }
  EXPECT_TRUE(EndsWithSeparator("a\\"));
  EXPECT_TRUE(EndsWithSeparator("a/"));
  EXPECT_FALSE(EndsWithSeparator("a"));
}

TEST(HostPath, ResolvesEachExistingComponentWithoutRegardToCase) {
  TestDir dir;
  dir.Write("Ra/files/config.ra", "x");
  std::string host;
  ASSERT_EQ(HostPath(dir.Path() + "\\RA\\FILES\\CONFIG.RA", host).Code(), kOk);
  EXPECT_EQ(host, dir / "Ra/files/config.ra");
  // The first missing component and all after it keep the case they were given.
  ASSERT_EQ(HostPath(dir.Path() + "/ra/New/Sub/File.TXT", host).Code(), kOk);
  EXPECT_EQ(host, dir / "Ra/New/Sub/File.TXT");
  // A trailing separator stays, so a directory text remains one.
  ASSERT_EQ(HostPath(dir.Path() + "\\ra\\FILES\\", host).Code(), kOk);
  EXPECT_EQ(host, dir / "Ra/files/");
}

TEST(HostPath, PrefersTheExactNameOverACaseVariant) {
  TestDir dir;
  // Two files come of this only where the file system tells case apart.
  dir.Write("ABC", "upper");
  dir.Write("abc", "lower");
  std::string host;
  ASSERT_EQ(HostPath(dir / "abc", host).Code(), kOk);
  EXPECT_EQ(host, dir / "abc");
  ASSERT_EQ(HostPath(dir / "ABC", host).Code(), kOk);
  EXPECT_EQ(host, dir / "ABC");
  // Neither exact: the same one of them on every run.
  ASSERT_EQ(HostPath(dir / "Abc", host).Code(), kOk);
  // Both names match "Abc" equally well. The expected one is first in byte order ('A' is 0x41, 'a'
  // is 0x61), so the order in which the folder lists them must not decide.
  EXPECT_EQ(host, dir / "ABC");
}

TEST(HostPath, CreateUsesAnExistingCaseVariant) {
  TestDir dir;
  dir.Write("files.bbs", "");
  std::string host;
  // Creating FILES.BBS beside files.bbs would leave two files for one DOS name, so the existing
  // spelling is the answer.
  ASSERT_EQ(HostPathForCreate(dir / "FILES.BBS", host).Code(), kOk);
  EXPECT_EQ(host, dir / "files.bbs");
  ASSERT_EQ(HostPathForCreate(dir / "NewName.Txt", host).Code(), kOk);
  EXPECT_EQ(host, dir / "NewName.Txt");
}

TEST(HostPath, MapsDrivesThroughTheEnvironment) {
  TestDir dir;
  dir.Write("ra/CONFIG.RA", "x");
  ScopedEnv drive("DOS_DRIVE_C", dir.Path().c_str());
  std::string host;
  ASSERT_EQ(HostPath("C:\\RA\\config.ra", host).Code(), kOk);
  EXPECT_EQ(host, dir / "ra/CONFIG.RA");
  ASSERT_EQ(HostPath("c:/ra/Config.Ra", host).Code(), kOk);
  EXPECT_EQ(host, dir / "ra/CONFIG.RA");
  // On disk the folder is "ra", so the exact spelling RA/CONFIG.RA finds nothing and Open must
  // resolve case as well as the drive.
  File file;
  EXPECT_EQ(file.Open("C:\\RA\\CONFIG.RA", Access::kRead).Code(), kOk);
}

TEST(HostPath, UnmappedDriveIsInvalidAndNamesTheVariable) {
  // Removing the variable keeps a mapping in the caller's environment from deciding the result.
  ScopedEnv drive("DOS_DRIVE_Q", nullptr);
  std::string host;
  EXPECT_EQ(HostPath("Q:\\PELK.CFG", host).Message(),
            "resolve Q:\\PELK.CFG: error 15 (invalid drive; map drive Q: with DOS_DRIVE_Q)");
  EXPECT_EQ(LastDriveHint(), "map drive Q: with DOS_DRIVE_Q");
  File file;
  EXPECT_EQ(file.Open("q:\\PELK.CFG", Access::kRead).Code(), kInvalidDrive);
  // A later resolution that does not fail on a drive clears the hint.
  EXPECT_EQ(HostPath("/tmp", host).Code(), kOk);
  EXPECT_EQ(LastDriveHint(), "");

  // An empty mapping is a different failure from a missing one: path not found, not invalid drive.
  // The two ScopedEnv objects end in reverse order, so this one removes the variable again before
  // the first restores the original.
  ScopedEnv empty("DOS_DRIVE_Q", "");
  EXPECT_EQ(HostPath("Q:\\PELK.CFG", host).Code(), kPathNotFound);
}

TEST(HostPath, RelativePathsStartAtTheCurrentDirectory) {
  TestDir dir;
  dir.Write("Inbound/A.TIC", "x");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  std::string host;
  // The code is only kept here and checked after the return to the old folder; an assertion that
  // left the test in between would strand later tests in this one.
  int code = HostPath("INBOUND\\a.tic", host).Code();
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(code, kOk);
  EXPECT_EQ(host, "Inbound/A.TIC");
}

TEST(HostPath, ANulInTheTextNamesNoFile) {
  TestDir dir;
  dir.Write("FILE", "x");
  std::string host;
  // The explicit length keeps the inner NUL; without it the string would end there and name FILE,
  // which exists.
  EXPECT_EQ(HostPath(dir / std::string("FILE\0.TXT", 10), host).Code(), kPathNotFound);
  EXPECT_EQ(HostPath("", host).Code(), kPathNotFound);
}

TEST(HostPath, LongPathsAreNeverCut) {
  TestDir dir;
  std::string relative;
  // Ten parts of 29 characters, two of 30 and the 8 of FILE.TXT make 358, already above the 300
  // checked below without the TestDir's own path.
  for (int i = 0; i < 12; ++i) relative += "directory_with_a_long_name_" + std::to_string(i) + "/";
  relative += "FILE.TXT";
  dir.Write(relative, "deep");
  std::string dosPath = dir / relative;
  // The TestDir's own path is changed too, so the folders above the test's files must also be
  // matched without regard to case.
  for (char& c : dosPath) c = c == '/' ? '\\' : static_cast<char>(toupper(c));
  std::string host;
  ASSERT_EQ(HostPath(dosPath, host).Code(), kOk);
  EXPECT_GT(host.size(), 300u);
  EXPECT_EQ(host, dir / relative);
}

}  // namespace
}  // namespace dos
