/*
 * Exercises free-name renaming on files in a test folder: first the shared helper directly, then
 * the two wrappers that build a wanted name and pass it to that helper.
 */
#include "pelk/set_aside.h"

#include <gtest/gtest.h>

#include "dos/errors.h"
#include "dos/test_dir.h"
#include "fidoutil/file_helpers.h"

namespace pelk {
namespace {

// A taken name, in any case, is never replaced: the number goes before the last extension.
TEST(SetAside, NothingIsReplaced) {
  dos::TestDir dir;
  dir.Write("in/T1.TIC", "waiting");
  dir.Write("in/t1_1.tic", "waiting too");
  dir.Write("new/T1.TIC", "newcomer");
  // T1.TIC is taken and t1_1.tic holds number 1 despite its lower case, so the newcomer gets
  // number 2.
  EXPECT_EQ(fido::RenameToFreeName(dir / "new/T1.TIC", dir / "in/T1.TIC"), dir / "in/T1_2.TIC");
  EXPECT_EQ(dir.Read("in/T1.TIC"), "waiting");
  EXPECT_EQ(dir.Read("in/t1_1.tic"), "waiting too");
  EXPECT_EQ(dir.Read("in/T1_2.TIC"), "newcomer");

  dir.Write("in/NOEXT", "a");
  dir.Write("new/NOEXT", "b");
  EXPECT_EQ(fido::RenameToFreeName(dir / "new/NOEXT", dir / "in/NOEXT"), dir / "in/NOEXT_1");
  // A missing source throws instead of returning a name.
  EXPECT_THROW(fido::RenameToFreeName(dir / "new/missing", dir / "in/T1.TIC"), dos::IoError);
}

TEST(SetAside, TicketsChangeTheirExtensionArchivesGainOne) {
  dos::TestDir dir;
  dir.Write("FOO.TIC", "t");
  dir.Write("FOO.BAD", "an earlier one");
  EXPECT_EQ(SetAsideTicket(dir / "FOO.TIC", ".BAD"), dir / "FOO_1.BAD");
  dir.Write("ALLTICS.001", "a");
  EXPECT_EQ(SetAsideArchive(dir / "ALLTICS.001"), dir / "ALLTICS.001.BAD");
  dir.Write("ALLTICS.001", "b");
  // ALLTICS.001.BAD is taken by now; its last extension is .BAD, so _1 follows 001.
  EXPECT_EQ(SetAsideArchive(dir / "ALLTICS.001"), dir / "ALLTICS.001_1.BAD");
}

}  // namespace
}  // namespace pelk
