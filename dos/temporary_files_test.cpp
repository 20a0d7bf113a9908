/*
 * Checks that generated names parse back to this process's id, that near misses are refused, and
 * that the clean-up deletes what ended processes left and nothing else. Names built on
 * EndedProcessId play the stopped run, while those from NewTemporaryName and MakeTemporaryFolder
 * carry the test's own running process and so must survive.
 */
#include "dos/temporary_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "dos/ended_process_id.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/path.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

TEST(TemporaryFiles, NamesCarryThisProcessAndDifferEachTime) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    const std::string name = NewTemporaryName();
    long pid = 0;
    ASSERT_TRUE(ParseTemporaryName(name, pid)) << name;
    EXPECT_EQ(pid, static_cast<long>(getpid()));
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(name.rfind("~PE" + std::to_string(getpid()) + "-", 0), 0u) << name;
    names.insert(name);
  }
  // The set drops duplicates, so 50 entries mean that no name was repeated.
  EXPECT_EQ(names.size(), 50u);

  // Every unique file of the layer is one of them.
  TestDir dir;
  File file;
  std::string path;
  ASSERT_TRUE(file.CreateUnique(dir.Path(), path).Ok());
  long pid = 0;
  // The + 1 skips the separator, because the parser takes a name without its folder.
  EXPECT_TRUE(ParseTemporaryName(path.substr(dir.Path().size() + 1), pid)) << path;
  EXPECT_EQ(pid, static_cast<long>(getpid()));
}

// The long ids fail at different checks: 12345678901 has eleven digits, one over the limit, while
// 4294967295 has ten and fails only against the largest pid_t, 2147483647, which is itself
// accepted.
TEST(TemporaryFiles, OnlyTheExactFormIsOurs) {
  const struct {
    const char* name;
    long pid;  // 0: not ours
  } kCases[] = {
      {"~PE4711-Q7ZK2M.TMP", 4711},
      {"~PE1-000000.TMP", 1},
      {"PETICKET.TMP", 0},
      {"Q7ZK2MAB.TMP", 0},
      {"~PE4711-Q7ZK2M.TIC", 0},
      {"~pe4711-q7zk2m.tmp", 0},
      {"~PE-Q7ZK2M.TMP", 0},
      {"~PE04711-Q7ZK2M.TMP", 0},
      {"~PE47X1-Q7ZK2M.TMP", 0},
      {"~PE4711-Q7ZK2.TMP", 0},
      {"~PE4711_Q7ZK2M.TMP", 0},
      {"~PE4711-Q7zK2M.TMP", 0},
      {"~PE12345678901-Q7ZK2M.TMP", 0},
      {"~PE4294967295-Q7ZK2M.TMP", 0},
      {"~PE2147483647-Q7ZK2M.TMP", 2147483647},
  };
  for (const auto& c : kCases) {
    long pid = 0;
    EXPECT_EQ(ParseTemporaryName(c.name, pid), c.pid != 0) << c.name;
    if (c.pid != 0) {
      EXPECT_EQ(pid, c.pid) << c.name;
    }
  }
}

TEST(TemporaryFiles, LeftoversOfEndedProcessesAreRemovedAndNothingElse) {
  TestDir dir;
  const std::string ended = "~PE" + std::to_string(EndedProcessId());
  dir.Write(ended + "-AAAAAA.TMP", "left by a stopped run");
  dir.Write(ended + "-BBBBBB.TMP", "");
  const std::string mine = NewTemporaryName();  // a live process's: being written
  dir.Write(mine, "being written");
  // "~PE1X-AAAAAA.TMP" matches the search mask ~PE*.TMP, so only the parser, refusing the X among
  // the digits, keeps it from deletion.
  const char* foreign[] = {"PETICKET.TMP", "Q7ZK2MAB.TMP", "~PE1X-AAAAAA.TMP", "1.MSG"};
  for (const char* name : foreign) dir.Write(name, "someone else's");

  // Starting at -1 shows that the count is set by the call.
  int removed = -1;
  const Status status = RemoveLeftoverTemporaries(dir.Path(), removed);
  EXPECT_TRUE(status.Ok()) << status.Message();
  EXPECT_EQ(removed, 2);
  EXPECT_FALSE(dir.Has(ended + "-AAAAAA.TMP"));
  EXPECT_FALSE(dir.Has(ended + "-BBBBBB.TMP"));
  EXPECT_TRUE(dir.Has(mine));
  for (const char* name : foreign) EXPECT_TRUE(dir.Has(name)) << name;

  EXPECT_TRUE(RemoveLeftoverTemporaries(dir / "missing", removed).Ok());
  // The count was 2 after the first run, so 0 proves it is reset even when the folder is missing.
  EXPECT_EQ(removed, 0);
}

// A temporary folder a stopped run left goes with what it holds; a link in it to a folder outside
// goes as a link, and what it leads to stays.
TEST(TemporaryFiles, ALeftoverFolderGoesWithItsFilesButNotWhereALinkLeads) {
  TestDir dir;
  dir.MakeDir("keep");
  dir.Write("keep/WANTED.ZIP", "another link's file");
  std::string made;
  ASSERT_TRUE(MakeTemporaryFolder(dir.Path(), made).Ok());
  const std::string name = NamePart(made);
  long pid = 0;
  ASSERT_TRUE(ParseTemporaryName(name, pid));
  EXPECT_EQ(pid, static_cast<long>(getpid()));
  const std::string ended = "~PE" + std::to_string(EndedProcessId()) + "-CCCCCC.TMP";
  dir.MakeDir(ended);
  dir.MakeDir(ended + "/inner");
  dir.Write(ended + "/T1.TIC", "cut");
  // A hidden file the search passed over would leave the inner folder non-empty, and removing it
  // would fail.
  dir.Write(ended + "/inner/.hidden", "x");
  // Searching through this link would reach WANTED.ZIP, so the link has to be unlinked before
  // anything is listed under it.
  ASSERT_EQ(symlink((dir / "keep").c_str(), (dir / (ended + "/link")).c_str()), 0);

  int removed = -1;
  const Status status = RemoveLeftoverTemporaries(dir.Path(), removed);
  EXPECT_TRUE(status.Ok()) << status.Message();
  // The folder counts once, whatever it held.
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(dir.Has(ended));
  EXPECT_TRUE(dir.Has(name));  // this process's, still in use
  EXPECT_EQ(dir.Read("keep/WANTED.ZIP"), "another link's file");
}

}  // namespace
}  // namespace dos
