#include "dos/case_variant.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/fsops.h"
#include "dos/os_calls.h"
#include "dos/path.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

// Runs the change in a child process, so that the layer learns of it only from the directory.
void InAnotherProcess(const std::function<void()>& change) {
  // The child shares the parent's inotify queue through the inherited descriptor, so the change
  // must not look names up through the layer: events read there would be lost to the parent.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    change();
    // Leaves without running exit handlers or flushing stdio buffers copied from the parent, whose
    // pending output would otherwise appear twice.
    _exit(0);
  }
  int status = 0;
  // Once the child has ended, its changes are queued as events before the parent's next question.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string CreatePath(const TestDir& dir, const std::string& relative) {
  std::string host;
  EXPECT_EQ(HostPathForCreate(dir / relative, host).Code(), kOk);
  return host;
}

// Each name is resolved once before the change, which builds the directory's index, and again
// after it: the second answer must be what a fresh read of the directory gives.
TEST(CaseVariant, FollowsChangesMadeAfterTheDirectoryWasRead) {
  struct Query {
    std::string name, before, after;
  };
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::function<void(const TestDir&)> change;
    std::vector<Query> queries;
  } cases[] = {
      {"a variant made by another program is the file created", {},
       [](const TestDir& d) { InAnotherProcess([&] { d.Write("new.txt", "x"); }); },
       {{"NEW.TXT", "NEW.TXT", "new.txt"}}},
      {"a variant removed by another program no longer counts", {"report.txt"},
       [](const TestDir& d) { InAnotherProcess([&] { fs::remove(d / "report.txt"); }); },
       {{"REPORT.TXT", "report.txt", "REPORT.TXT"}}},
      {"a rename by another program moves the name", {"a.tic"},
       [](const TestDir& d) { InAnotherProcess([&] { fs::rename(d / "a.tic", d / "Mail.Pkt"); }); },
       {{"A.TIC", "a.tic", "A.TIC"}, {"MAIL.PKT", "MAIL.PKT", "Mail.Pkt"}}},
      {"of several variants the smallest, then the next", {"Foo.bar", "foo.BAR", "FOO.bar"},
       [](const TestDir& d) { InAnotherProcess([&] { fs::remove(d / "FOO.bar"); }); },
       {{"foo.bar", "FOO.bar", "Foo.bar"}}},
      {"a folder removed and made again holds only its new names", {"sub/old.txt"},
       [](const TestDir& d) {
         InAnotherProcess([&] {
           fs::remove_all(d / "sub");
           d.Write("sub/new.txt", "x");
         });
       },
       {{"sub/OLD.TXT", "sub/old.txt", "sub/OLD.TXT"}, {"sub/NEW.TXT", "sub/NEW.TXT", "sub/new.txt"}}},
      {"a folder moved away, another moved into its place, holds the other's names",
       {"sub/old.txt", "other/new.txt"},
       [](const TestDir& d) {
         InAnotherProcess([&] {
           fs::rename(d / "sub", d / "gone");
           fs::rename(d / "other", d / "sub");
         });
       },
       {{"sub/OLD.TXT", "sub/old.txt", "sub/OLD.TXT"},
        {"sub/NEW.TXT", "sub/NEW.TXT", "sub/new.txt"}}},
      {"files the layer creates itself are found at once", {},
       [](const TestDir& d) {
         for (const char* name : {"Out1.Tic", "Out2.Tic"}) {
           File file;
           ASSERT_EQ(file.Create(d / name).Code(), kOk);
         }
       },
       {{"OUT1.TIC", "OUT1.TIC", "Out1.Tic"}, {"out2.tic", "out2.tic", "Out2.Tic"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDir dir;
    dir.MakeDir("sub");
    for (const std::string& file : c.files) dir.Write(file, "x");
    for (const Query& q : c.queries) EXPECT_EQ(CreatePath(dir, q.name), dir / q.before) << q.name;
    c.change(dir);
    for (const Query& q : c.queries) EXPECT_EQ(CreatePath(dir, q.name), dir / q.after) << q.name;
  }
}

// A folder the index knows by its path is asked nothing: a new name in it costs no look-up.
TEST(CaseVariant, AKnownFolderIsAnsweredWithoutALookUp) {
  TestDir dir;
  dir.Write("sub/Seen.txt", "x");
  EXPECT_EQ(CreatePath(dir, "sub/FIRST.TXT"), dir / "sub/FIRST.TXT");
  ScopedOsCalls noLookUps;
  noLookUps.Calls().stat = [](const char* path, struct stat*) {
    ADD_FAILURE() << "stat " << path;
    errno = EIO;
    return -1;
  };
  noLookUps.Calls().lstat = noLookUps.Calls().stat;
  noLookUps.Calls().opendir = [](const char* path) -> DIR* {
    ADD_FAILURE() << "read " << path;
    errno = EIO;
    return nullptr;
  };
  EXPECT_EQ(CreatePath(dir, "sub/SEEN.TXT"), dir / "sub/Seen.txt");
  EXPECT_EQ(CreatePath(dir, "sub/NEW.TXT"), dir / "sub/NEW.TXT");
}

// Two folders the index knows by their paths are told apart without a look-up; once one is moved
// away and its path made a link to the other, they are one folder.
TEST(CaseVariant, KnownFoldersAreComparedWithoutALookUp) {
  TestDir dir;
  dir.MakeDir("a");
  dir.MakeDir("b");
  CreatePath(dir, "a/X");
  CreatePath(dir, "b/X");
  {
    ScopedOsCalls noLookUps;
    noLookUps.Calls().stat = [](const char* path, struct stat*) {
      ADD_FAILURE() << "stat " << path;
      errno = EIO;
      return -1;
    };
    EXPECT_FALSE(SameFile(dir / "a/", dir / "b"));
    EXPECT_TRUE(SameFile(dir / "a", dir / "a/"));
  }
  InAnotherProcess([&] {
    fs::rename(dir / "a", dir / "gone");
    fs::create_directory_symlink(dir / "b", dir / "a");
  });
  EXPECT_TRUE(SameFile(dir / "a/", dir / "b/"));
}

// More folders than the index keeps at once: those dropped are read again when asked.
TEST(CaseVariant, ManyFoldersStayCorrect) {
  TestDir dir;
  // The cache keeps 64 directories and drops the least recently used, so d0 is out by the time d64
  // is indexed.
  constexpr int kFolders = 200;
  for (int i = 0; i < kFolders; ++i) {
    dir.MakeDir("d" + std::to_string(i));
    EXPECT_EQ(CreatePath(dir, "d" + std::to_string(i) + "/NAME"),
              dir / ("d" + std::to_string(i) + "/NAME"));
  }
  InAnotherProcess([&] {
    for (int i = 0; i < kFolders; ++i) dir.Write("d" + std::to_string(i) + "/name", "x");
  });
  for (int i = 0; i < kFolders; ++i) {
    EXPECT_EQ(CreatePath(dir, "d" + std::to_string(i) + "/NAME"),
              dir / ("d" + std::to_string(i) + "/name"));
  }
}

// More changes than one read of the kernel's queue holds (long names make large events).
TEST(CaseVariant, SeesEveryChangeOfALargeBatch) {
  TestDir dir;
  // Each event takes at least 222 bytes (a 16-byte header, a name of 205 or more and its NUL), so
  // 1,500 of them exceed 333,000 bytes against a buffer of 65,536.
  constexpr int kFiles = 1500;
  auto name = [](int i) { return std::string(200, 'n') + std::to_string(i) + ".txt"; };
  auto upper = [](int i) { return std::string(200, 'N') + std::to_string(i) + ".TXT"; };
  // Indexes the folder while it is empty, so that the names below can come only from events.
  EXPECT_EQ(CreatePath(dir, upper(0)), dir / upper(0));
  InAnotherProcess([&] {
    for (int i = 0; i < kFiles; ++i) dir.Write(name(i), "");
  });
  for (int i : {0, kFiles / 2, kFiles - 1}) EXPECT_EQ(CreatePath(dir, upper(i)), dir / name(i));
}

TEST(CaseVariant, AFolderThatCannotBeReadHasNoVariant) {
  TestDir dir;
  EXPECT_EQ(FindCaseVariant(dir / "missing", "NAME"), "");
  dir.Write("file", "x");
  // IN_ONLYDIR refuses the watch on a plain file, and the direct read then fails in opendir, which
  // leaves no names.
  EXPECT_EQ(FindCaseVariant(dir / "file", "NAME"), "");
}

}  // namespace
}  // namespace dos
