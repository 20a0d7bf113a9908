/*
 * Checks the errno table, the split of ENOENT into missing file and missing directory, the texts,
 * and how Status, IoError and ThrowIfError carry a failure from return value to exception.
 * Messages are compared in full, so a change of wording or punctuation shows up here. The tests of
 * missing paths look at the disk, while paths in the message tests are only text.
 */
#include "dos/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "dos/test_dir.h"

namespace dos {
namespace {

TEST(ErrnoToDos, MapsEachErrnoTheLayerMeets) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {0, kOk},
      {ENOENT, kFileNotFound},
      {ENOTDIR, kPathNotFound},
      {ENAMETOOLONG, kPathNotFound},
      {EMFILE, kTooManyOpenFiles},
      {ENFILE, kTooManyOpenFiles},
      {EACCES, kAccessDenied},
      {EPERM, kAccessDenied},
      {EROFS, kAccessDenied},
      {EISDIR, kAccessDenied},
      {ENOTEMPTY, kAccessDenied},
      {EEXIST, kFileExists},
      {EBADF, kInvalidHandle},
      {ENOMEM, kOutOfMemory},
      {EXDEV, kNotSameDevice},
      {EAGAIN, kLockViolation},
      {ENOSPC, kDiskWriteError},
      {EDQUOT, kDiskWriteError},
      {EFBIG, kDiskWriteError},
      {EIO, kDiskWriteError},
      {EINVAL, kInvalidFunction},
      {EPIPE, kGeneralFailure},
  };
  for (const Case& c : cases) {
    // The rows share this one check, so the errno is printed to tell which row failed.
    EXPECT_EQ(ErrnoToDos(c.err), c.code) << "errno " << c.err;
  }
}

TEST(HostErrorToDos, TellsAMissingFileFromAMissingDirectory) {
  TestDir dir;
  EXPECT_EQ(HostErrorToDos(ENOENT, dir / "missing.txt"), kFileNotFound);
  EXPECT_EQ(HostErrorToDos(ENOENT, dir / "nodir/missing.txt"), kPathNotFound);
  // A name without a slash has no directory part to look up, so it counts as a missing file.
  EXPECT_EQ(HostErrorToDos(ENOENT, "missing-in-current-directory"), kFileNotFound);
  // The directory is missing here too, but only ENOENT leads to the lookup; other errnos go
  // straight to the table.
  EXPECT_EQ(HostErrorToDos(EACCES, dir / "nodir/x"), kAccessDenied);
}

TEST(ErrorText, NamesTheCodes) {
  EXPECT_EQ(ErrorText(kFileNotFound), "file not found");
  EXPECT_EQ(ErrorText(kLockViolation), "lock violation");
  EXPECT_EQ(ErrorText(kDiskWriteError), "disk write error");
  // No enumerator has the value 7, so the text is built from the number.
  EXPECT_EQ(ErrorText(7), "error 7");
}

TEST(IoError, SaysOperationPathAndCode) {
  IoError error(kFileNotFound, "open", "/srv/bbs/PELK.CFG");
  EXPECT_STREQ(error.what(), "open /srv/bbs/PELK.CFG: error 2 (file not found)");
  EXPECT_EQ(error.Code(), 2);
  EXPECT_EQ(error.Operation(), "open");
  EXPECT_EQ(error.Path(), "/srv/bbs/PELK.CFG");
  // The path is printed as given, while the hint shows the drive letter in upper case.
  EXPECT_STREQ(IoError(kInvalidDrive, "open", "c:\\RA\\CONFIG.RA").what(),
               "open c:\\RA\\CONFIG.RA: error 15 (invalid drive; map drive C: with DOS_DRIVE_C)");
}

TEST(Status, SuccessUnlessACodeIsGiven) {
  EXPECT_TRUE(Status().Ok());
  EXPECT_TRUE(Status(kOk, "open", "X").Ok());
  // StatusOf drops the operation on success, unlike the constructor's case above, where only Ok()
  // is checked.
  EXPECT_TRUE(StatusOf(kOk, "open", "X").Operation().empty());
  Status failed = StatusOf(kAccessDenied, "open", "/srv/bbs/jam/utils.jhr");
  EXPECT_FALSE(failed.Ok());
  EXPECT_EQ(failed.Message(), "open /srv/bbs/jam/utils.jhr: error 5 (access denied)");
  EXPECT_EQ(IoError(failed).GetStatus().Path(), "/srv/bbs/jam/utils.jhr");
}

TEST(ThrowIfError, ThrowsOnlyOnAFailure) {
  EXPECT_NO_THROW(ThrowIfError(Status()));
  EXPECT_THROW(ThrowIfError(Status(kLockViolation, "lock", "X")), IoError);
  EXPECT_NO_THROW(ThrowIfError(Status(kOk, "write", "X")));
  try {
    ThrowIfError(Status(kDiskWriteError, "write", "/srv/out/FILE.ZIP"));
    // Without this line a missing exception would skip the checks in the handler and the test
    // would pass.
    FAIL() << "no exception";
  } catch (const IoError& error) {
    EXPECT_EQ(error.Code(), kDiskWriteError);
    EXPECT_STREQ(error.what(), "write /srv/out/FILE.ZIP: error 101 (disk write error)");
  }
}

}  // namespace
}  // namespace dos
