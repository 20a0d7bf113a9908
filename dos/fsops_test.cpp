/*
 * Checks the DOS rules of the name operations against real host files. Apart from AnchoredPath,
 * which compares texts only, every test builds its own TestDir, calls the layer with names often
 * spelt in another case than on disk, and compares the DOS error code. dir.Has and dir.Read then
 * look at the host's own spelling, so a test can tell an entry that was found again from a second
 * one created beside it.
 */
#include "dos/fsops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/find.h"
#include "dos/scoped_env.h"
#include "dos/test_dir.h"

namespace dos {
namespace {

TEST(Rename, NeverReplacesAnExistingName) {
  TestDir dir;
  dir.Write("a.txt", "first");
  dir.Write("b.txt", "second");
  EXPECT_EQ(Rename(dir / "a.txt", dir / "b.txt").Code(), kAccessDenied);
  // On a case-sensitive host B.TXT is a free name, so a plain host rename would succeed and leave
  // b.txt and B.TXT side by side. The refusal shows that the target is looked up in any case
  // first.
  EXPECT_EQ(Rename(dir / "a.txt", dir / "B.TXT").Code(), kAccessDenied);  // the same name to DOS
  EXPECT_EQ(dir.Read("a.txt"), "first");
  EXPECT_EQ(dir.Read("b.txt"), "second");
}

TEST(Rename, MovesAndChangesCase) {
  TestDir dir;
  dir.Write("in/File.Zip", "data");
  dir.MakeDir("Area");
  // The source and the folder AREA are found as in/File.Zip and Area, while the last part of the
  // target is new and is therefore stored exactly as given.
  ASSERT_EQ(Rename(dir.Path() + "\\IN\\FILE.ZIP", dir.Path() + "\\AREA\\file.zip").Code(), kOk);
  EXPECT_EQ(dir.Read("Area/file.zip"), "data");
  // Here the only entry matching the target is the source itself. That must not count as an
  // existing name, or a change of case would end in kAccessDenied.
  ASSERT_EQ(Rename(dir / "area/file.zip", dir / "area/FILE.ZIP").Code(), kOk);
  EXPECT_EQ(dir.Read("Area/FILE.ZIP"), "data");
  EXPECT_FALSE(dir.Has("Area/file.zip"));
}

TEST(Rename, MissingSourceOrTargetDirectory) {
  TestDir dir;
  dir.Write("a.txt", "x");
  EXPECT_EQ(Rename(dir / "missing.txt", dir / "b.txt").Code(), kFileNotFound);
  // A missing name in a folder that exists is "file not found"; a missing folder on the way is
  // "path not found".
  EXPECT_EQ(Rename(dir / "a.txt", dir / "nodir/b.txt").Code(), kPathNotFound);
  EXPECT_TRUE(dir.Has("a.txt"));
}

TEST(Replace, ReplacesTheExistingFile) {
  TestDir dir;
  dir.Write("config.tmp", "new");
  dir.Write("CONFIG.RA", "old");
  // The target is matched in any case and keeps its spelling on disk: the new contents appear
  // under CONFIG.RA, and no config.ra is created next to it.
  ASSERT_EQ(Replace(dir / "config.tmp", dir / "config.ra").Code(), kOk);
  EXPECT_EQ(dir.Read("CONFIG.RA"), "new");
  EXPECT_FALSE(dir.Has("config.tmp"));
  EXPECT_FALSE(dir.Has("config.ra"));
  // The first call used up config.tmp, so a repeat fails on its source although the target still
  // exists.
  EXPECT_EQ(Replace(dir / "config.tmp", dir / "config.ra").Code(), kFileNotFound);
}

TEST(Replace, KeepsThePermissionsOfTheReplacedFile) {
  TestDir dir;
  dir.Write("PELK.CFG", "!LINK 1:2/3 secret");
  dir.Write("PELK.NEW", "!LINK 1:2/3 changed");
  // The modes are set by chmod after writing, so the umask has no say in them. The old file is
  // private and the new one readable by all; a bare rename would carry 0644 over to the secret.
  ASSERT_EQ(chmod((dir.Path() + "/PELK.CFG").c_str(), 0600), 0);
  ASSERT_EQ(chmod((dir.Path() + "/PELK.NEW").c_str(), 0644), 0);
  ASSERT_EQ(Replace(dir / "PELK.NEW", dir / "PELK.CFG").Code(), kOk);
  struct stat st;
  ASSERT_EQ(stat((dir.Path() + "/PELK.CFG").c_str(), &st), 0);
  // st_mode also holds the file type: a regular file of mode 0600 reads as 0100600, and the mask
  // leaves 0600.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(dir.Read("PELK.CFG"), "!LINK 1:2/3 changed");
}

TEST(Link, ASecondNameNeverOverAnExistingOneNorAcrossFileSystems) {
  TestDir dir;
  dir.Write("a.zip", "data");
  dir.Write("taken.zip", "other");
  ASSERT_EQ(Link(dir / "A.ZIP", dir / "second.zip").Code(), kOk);  // the source's name in any case
  EXPECT_TRUE(SameFile(dir / "a.zip", dir / "second.zip"));
  EXPECT_EQ(Link(dir / "a.zip", dir / "TAKEN.ZIP").Code(), kAccessDenied);
  EXPECT_EQ(dir.Read("taken.zip"), "other");
  EXPECT_EQ(Link(dir / "missing.zip", dir / "third.zip").Code(), kFileNotFound);
  struct stat here, shm;
  // The cross-device check needs /dev/shm to exist and to be another file system than the test
  // folder's; elsewhere it is skipped without a failure.
  if (stat(dir.Path().c_str(), &here) == 0 && stat("/dev/shm", &shm) == 0 &&
      here.st_dev != shm.st_dev) {
    // The process id keeps test runs at the same time from sharing a name. The link is expected to
    // fail, so nothing is there to remove afterwards.
    const std::string elsewhere = "/dev/shm/link-test-" + std::to_string(getpid());
    EXPECT_EQ(Link(dir / "a.zip", elsewhere).Code(), kNotSameDevice);
  }
}

TEST(Delete, RemovesFilesOnly) {
  TestDir dir;
  dir.Write("Old.Tic", "x");
  dir.MakeDir("sub");
  ASSERT_EQ(Delete(dir / "OLD.TIC").Code(), kOk);
  EXPECT_FALSE(dir.Has("Old.Tic"));
  EXPECT_EQ(Delete(dir / "OLD.TIC").Code(), kFileNotFound);
  EXPECT_EQ(Delete(dir / "nodir/OLD.TIC").Code(), kPathNotFound);
  EXPECT_EQ(Delete(dir / "sub").Code(), kAccessDenied);
}

TEST(SameFile, OneFileUnderEverySpelling) {
  TestDir dir;
  dir.Write("In/file.zip", "x");
  dir.Write("other/file.zip", "x");
  ASSERT_EQ(symlink((dir / "In").c_str(), (dir / "linked").c_str()), 0);
  ASSERT_EQ(link((dir / "In/file.zip").c_str(), (dir / "hard.zip").c_str()), 0);
  // Identity is that of the file, not of the text: separators, dots, case and both kinds of link
  // may differ. Two equal texts naming nothing are not the same file, as the last case shows.
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {dir / "In", dir / "IN\\", true},
      {dir / "In", dir / "other/../In/.", true},
      {dir / "In", dir / "linked", true},  // a folder reached through a symbolic link
      {dir / "In/file.zip", dir / "LINKED/FILE.ZIP", true},
      {dir / "In/file.zip", dir / "hard.zip", true},
      {dir / "In/file.zip", dir / "other/file.zip", false},  // equal contents, two files
      {dir / "In", dir / "missing", false},
      {dir / "missing", dir / "missing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(SameFile(c.a, c.b), c.same);
  }
}

// A symbolic link to nothing is a name in its folder but no file: looked up, opened, measured
// or created, it means what it does to the host under every case of its name.
TEST(Names, ALinkToNothingIsANameButNoFile) {
  TestDir dir;
  // The link's target is relative, so the host looks for it in the link's own folder, whatever the
  // current directory is.
  ASSERT_EQ(symlink("target.txt", (dir / "Link.Txt").c_str()), 0);
  EXPECT_FALSE(Exists(dir / "LINK.TXT"));
  EXPECT_FALSE(Exists(dir / "Link.Txt"));
  int64_t size = 0;
  EXPECT_EQ(FileSize(dir / "link.txt", size).Code(), kFileNotFound);
  File file;
  EXPECT_EQ(file.Open(dir / "LINK.TXT", Access::kRead).Code(), kFileNotFound);
  ASSERT_EQ(file.Create(dir / "LINK.TXT").Code(), kOk);  // through the link, as the host creates
  ASSERT_EQ(file.Write("x", 1).Code(), kOk);
  ASSERT_EQ(file.Close().Code(), kOk);
  EXPECT_EQ(dir.Read("target.txt"), "x");
  // Create found Link.Txt under the other case and followed it; a second entry LINK.TXT would mean
  // the lookup had taken the dangling link for a free name.
  EXPECT_FALSE(dir.Has("LINK.TXT"));
  ASSERT_EQ(FileSize(dir / "LINK.TXT", size).Code(), kOk);
  EXPECT_EQ(size, 1);
  ASSERT_EQ(Delete(dir / "link.TXT").Code(), kOk);  // the link goes, its target stays
  EXPECT_FALSE(dir.Has("Link.Txt"));
  EXPECT_EQ(dir.Read("target.txt"), "x");
}

TEST(Directories, MakeRemoveChangeAndCurrent) {
  TestDir dir;
  ASSERT_EQ(MakeDir(dir / "Files").Code(), kOk);
  EXPECT_EQ(MakeDir(dir / "FILES").Code(), kAccessDenied);
  EXPECT_EQ(MakeDir(dir / "nodir/sub").Code(), kPathNotFound);
  EXPECT_TRUE(IsDirectory(dir / "files"));
  dir.Write("Files/x", "");
  EXPECT_EQ(RemoveDir(dir / "files").Code(), kAccessDenied);  // not empty
  // A missing folder is "path not found" here, whereas Delete answers "file not found" for a
  // missing last name.
  EXPECT_EQ(RemoveDir(dir / "missing").Code(), kPathNotFound);

  // The current directory belongs to the whole process. Results are therefore gathered in
  // variables and checked only after chdir has gone back, so a failed check cannot leave later
  // tests in this folder.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(ChangeDir(dir / "FILES").Code(), kOk);
  std::string current;
  int code = CurrentDir(current).Code();
  bool relativeSeen = Exists("X");
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(code, kOk);
  // The answer has the spelling on disk, Files, not the FILES given to ChangeDir, and ends in a
  // separator.
  EXPECT_EQ(current, dir / "Files/");
  EXPECT_TRUE(relativeSeen);
  EXPECT_EQ(ChangeDir(dir / "missing").Code(), kPathNotFound);
  EXPECT_TRUE(CheckDir(dir / "FILES/").Ok());
  // A missing name, a file and a name below a file all give the same code and message.
  for (const std::string& notAFolder : {dir / "missing", dir / "files/x", dir / "files/x/y"}) {
    const Status status = CheckDir(notAFolder);
    EXPECT_EQ(status.Code(), kPathNotFound) << notAFolder;
    EXPECT_EQ(status.Message(), "find folder " + notAFolder + ": error 3 (path not found)");
  }
  // Leaves the drive variable unset for the rest of the test; an empty value would be "path not
  // found" rather than an invalid drive.
  ScopedEnv unmapped("DOS_DRIVE_Q", nullptr);
  EXPECT_EQ(CheckDir("Q:\\IN\\").Code(), kInvalidDrive);

  ASSERT_EQ(Delete(dir / "files/x").Code(), kOk);
  ASSERT_EQ(RemoveDir(dir / "FILES").Code(), kOk);
  EXPECT_FALSE(Exists(dir / "Files"));
  EXPECT_EQ(CommitDir(dir.Path()).Code(), kOk);
}

TEST(AnchoredPath, OnlyRelativePathsGetTheCurrentDirectory) {
  std::string current;
  ASSERT_EQ(CurrentDir(current).Code(), kOk);
  // The current directory already ends in a separator, so anchoring is plain joining. A leading
  // separator or a drive counts as anchored, even "c:in", and an empty path stays empty.
  const struct {
    const char* path;
    std::string anchored;
  } cases[] = {
      {"inbound\\", current + "inbound\\"}, {"out/a/", current + "out/a/"},
      {"/srv/bbs/", "/srv/bbs/"},             {"\\BBS\\IN\\", "\\BBS\\IN\\"},
      {"C:\\IN\\", "C:\\IN\\"},             {"c:in", "c:in"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Starts with a text so that the cases, the empty path above all, show that the output is
    // overwritten and not appended to.
    std::string anchored = "left over";
    EXPECT_TRUE(AnchoredPath(c.path, anchored).Ok()) << c.path;
    EXPECT_EQ(anchored, c.anchored) << c.path;
  }
}

TEST(FreeSpace, OfTheFileSystemThatHoldsThePath) {
  TestDir dir;
  dir.Write("Sub/a.txt", "x");
  // Starts below zero, so the check after the call fails if the output was never set.
  int64_t free = -1;
  ASSERT_TRUE(FreeSpace(dir / "SUB/A.TXT", free).Ok());  // found in any case
  EXPECT_GT(free, 0);
  const Status missing = FreeSpace(dir / "none/a.txt", free);
  EXPECT_EQ(missing.Code(), kPathNotFound) << missing.Message();
  EXPECT_EQ(missing.Operation(), "free space");
}

// Each failure names its own operation and the DOS path the caller gave, spelt as given, so
// callers pass it on without texts of their own.
TEST(NameOperations, AFailureNamesItsOperationAndTheGivenPath) {
  TestDir dir;
  const std::string missing = dir.Path() + "\\NODIR\\X.TXT";
  uint8_t attributes = 0;
  int64_t size = 0;
  // Each operation runs while this table is being built, before the loop looks at a status.
  // Replace reports itself as "rename".
  const struct {
    Status status;
    const char* operation;
  } cases[] = {
      {MakeDir(missing), "make folder"},
      {RemoveDir(missing), "remove folder"},
      {ChangeDir(missing), "change folder"},
      {Rename(missing, dir / "b.txt"), "rename"},
      {Replace(missing, dir / "b.txt"), "rename"},
      {Delete(missing), "delete"},
      {GetAttributes(missing, attributes), "get attributes"},
      {SetAttributes(missing, 0), "set attributes"},
      {FileSize(missing, size), "size"},
      {CommitDir(missing), "commit"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.status.Code(), kPathNotFound) << c.operation;
    EXPECT_EQ(c.status.Message(),
              std::string(c.operation) + " " + missing + ": error 3 (path not found)");
  }
}

TEST(Attributes, ReadOnlyHiddenDirectory) {
  TestDir dir;
  dir.Write("data.dat", "12345");
  dir.Write(".hidden", "");
  dir.MakeDir("sub");
  uint8_t attributes = 0;
  ASSERT_EQ(GetAttributes(dir / "DATA.DAT", attributes).Code(), kOk);
  EXPECT_EQ(attributes, kAttrArchive);
  // Setting attributes replaces the whole set: leaving kAttrReadOnly out of the later call makes
  // the file writable again.
  ASSERT_EQ(SetAttributes(dir / "DATA.DAT", kAttrReadOnly | kAttrArchive).Code(), kOk);
  ASSERT_EQ(GetAttributes(dir / "data.dat", attributes).Code(), kOk);
  EXPECT_EQ(attributes, kAttrArchive | kAttrReadOnly);
  ASSERT_EQ(SetAttributes(dir / "data.dat", kAttrArchive).Code(), kOk);
  ASSERT_EQ(GetAttributes(dir / "data.dat", attributes).Code(), kOk);
  EXPECT_EQ(attributes, kAttrArchive);
  // The hidden bit comes from the leading dot of the name; nothing had to set it.
  ASSERT_EQ(GetAttributes(dir / ".hidden", attributes).Code(), kOk);
  EXPECT_EQ(attributes, kAttrArchive | kAttrHidden);
  ASSERT_EQ(GetAttributes(dir / "SUB/", attributes).Code(), kOk);
  EXPECT_EQ(attributes, kAttrDirectory);
  EXPECT_EQ(GetAttributes(dir / "missing", attributes).Code(), kFileNotFound);

  int64_t size = 0;
  ASSERT_EQ(FileSize(dir / "Data.Dat", size).Code(), kOk);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(FileSize(dir / "missing", size).Code(), kFileNotFound);
  EXPECT_TRUE(Exists(dir / "SUB"));
  EXPECT_FALSE(IsDirectory(dir / "data.dat"));
  EXPECT_FALSE(Exists(dir / "missing"));
}

}  // namespace
}  // namespace dos
